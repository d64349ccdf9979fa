// The stand-in server and the coach runner of the end-to-end tests.
#include "stand_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef COACH_BINARY
// Plays the server's side of a UDP exchange and runs the coach binary against it in a temporary
// directory. StandInServer reads from two sockets and remembers the sender of each datagram; its
// replies go to that address, so one must have arrived before send has any effect. CoachProcess
// makes the directory, start launches the binary there through spawn_in_dir, and wait or try_wait
// collects the exit status. A pid_ above zero means a child that has not been reaped yet.
#define COACH_BINARY "coach"
#endif

namespace {
// With wanted 0 the kernel picks a free port; *port gets the one really bound. The caller owns the
// returned descriptor.
int bind_udp(const char* address, int* port, int wanted = 0) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, address, &local.sin_addr);
  local.sin_port = htons(static_cast<unsigned short>(wanted));
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
    // The caller never sees the descriptor when this throws, so it is closed here.
    close(fd);
    throw std::runtime_error(std::string("bind failed on ") + address);
  }
  socklen_t length = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  *port = ntohs(local.sin_port);
  // Room for bursts.
  int size = 1 << 22;
  // Asks for 4 MiB each way. The kernel may grant less, and the result is not checked, as the
  // socket works either way.
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return fd;
}
}  // namespace

double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

StandInServer::StandInServer(const char* address) {
  server_fd_ = bind_udp(address, &port_);
  reply_fd_ = bind_udp(address, &reply_port_);
}

StandInServer::StandInServer(const char* address, int port) {
  server_fd_ = bind_udp(address, &port_, port);
  reply_fd_ = bind_udp(address, &reply_port_);
}

StandInServer::~StandInServer() {
  if (server_fd_ >= 0) close(server_fd_);
  if (reply_fd_ >= 0) close(reply_fd_);
}

bool StandInServer::receive(Datagram* out, double timeout) {
  // The deadline is fixed once, so a poll that is interrupted and retried does not lengthen the
  // wait.
  const double end = now_seconds() + timeout;
  for (;;) {
    const double left = end - now_seconds();
    if (left <= 0) return false;
    pollfd fds[2] = {{server_fd_, POLLIN, 0}, {reply_fd_, POLLIN, 0}};
    // The cast rounds down, so 0.0004 s left would become 0 ms and make the loop spin; adding 1
    // makes poll sleep at least 1 ms.
    const int ready = poll(fds, 2, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    // One datagram is taken per call. If both sockets are ready the server socket goes first, and
    // the other datagram stays queued for the next call.
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      char buffer[65536];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t got = recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (got < 0) continue;
      // The latest sender on either socket becomes the target of later sends.
      client_ = from;
      has_client_ = true;
      Datagram d;
      d.bytes.assign(buffer, static_cast<size_t>(got));
      d.local_port = i == 0 ? port_ : reply_port_;
      received.push_back(d);
      if (out != nullptr) *out = d;
      return true;
    }
  }
}

bool StandInServer::receive_until(const std::string& prefix, Datagram* out, double timeout) {
  const double end = now_seconds() + timeout;
  Datagram d;
  while (now_seconds() < end) {
    // Passes only the time left, so skipped datagrams share one budget: with a timeout of 5 s, one
    // arriving after 2 s leaves 3 s.
    if (!receive(&d, end - now_seconds())) return false;
    if (d.text().compare(0, prefix.size(), prefix) == 0) {
      if (out != nullptr) *out = d;
      return true;
    }
  }
  return false;
}

bool StandInServer::await_init(Datagram* init, const std::string& reply, double timeout) {
  Datagram d;
  if (!receive_until("(init", &d, timeout)) return false;
  if (init != nullptr) *init = d;
  // An empty reply leaves the init unanswered, and the call still returns true.
  if (!reply.empty()) send(reply);
  return true;
}

void StandInServer::send(const std::string& text) {
  std::string bytes = text;
  bytes.push_back('\0');
  send_raw(bytes);
}

void StandInServer::send_raw(const std::string& bytes) {
  // Before the first datagram there is no address to send to, so the bytes are dropped silently.
  if (!has_client_) return;
  for (;;) {
    const ssize_t sent = sendto(reply_fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client_),
                                sizeof client_);
    if (sent >= 0 || errno != EINTR) return;
  }
}

void StandInServer::drain(double quiet, double total) {
  const double end = now_seconds() + total;
  Datagram d;
  // Each receive may wait the full quiet time, so the last one can run past total by up to that
  // much.
  while (now_seconds() < end && receive(&d, quiet)) {
  }
}

ForeignSender::ForeignSender(const char* address) {
  int port = 0;
  try {
    fd_ = bind_udp(address, &port);
  } catch (const std::exception&) {
    // A failed bind is kept as -1 for ok() to report, so a test can go on where the address is not
    // available.
    fd_ = -1;
  }
}

ForeignSender::~ForeignSender() {
  if (fd_ >= 0) close(fd_);
}

void ForeignSender::send_to(const sockaddr_in& target, const std::string& text) {
  std::string bytes = text;
  bytes.push_back('\0');
  sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

CoachProcess::CoachProcess(const char* conf_text, bool make_datacomp) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/coach-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = made;
  // Null writes no file, while an empty string writes an empty coach.conf.
  if (conf_text != nullptr) {
    std::ofstream out(dir_ + "/coach.conf", std::ios::binary);
    out << conf_text;
  }
  if (make_datacomp) mkdir((dir_ + "/datacomp").c_str(), 0755);
}

CoachProcess::~CoachProcess() {
  if (pid_ > 0) {
    // The child is killed and reaped before its directory is removed, so it cannot write there
    // during the removal.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Setting the variable to any value, even an empty one, keeps the directory.
  if (!dir_.empty() && std::getenv("COACH_KEEP_TEST_DIRS") == nullptr) {
    const std::string command = "rm -rf '" + dir_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
}

pid_t spawn_in_dir(const std::string& dir, const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Comes first so that the relative names below land in dir. The child leaves by _exit, which
    // skips the exit handlers and buffered output copied from the parent.
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    // The child starts with a clean signal state.
    sigset_t none;
    // The signal mask survives both fork and execv, so a signal blocked in the test would
    // otherwise stay blocked in the program.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH and runs after chdir, so a relative argv[0] is resolved from dir.
    // It returns only on failure, which the parent sees as exit status 127.
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void CoachProcess::start(const std::vector<std::string>& args) {
  started_ = now_seconds();
  std::vector<std::string> argv = {COACH_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = spawn_in_dir(dir_, argv);
}

int CoachProcess::wait(double timeout, double* elapsed) {
  // With no child left, the stored status is returned and *elapsed is not touched; it is -1 if the
  // coach never started or was killed on timeout.
  if (pid_ <= 0) return status_;
  const double end = now_seconds() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      if (elapsed != nullptr) *elapsed = now_seconds() - started_;
      pid_ = -1;
      // An exit code is returned as it is, and death by a signal as 128 plus its number: SIGKILL,
      // 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (now_seconds() > end) {
      if (elapsed != nullptr) *elapsed = now_seconds() - started_;
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    usleep(2000);
  }
}

// Also reaps the child, so running() stays true after the coach has ended until this or wait has
// noticed it.
int CoachProcess::try_wait() {
  if (pid_ <= 0) return status_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return -1;
  pid_ = -1;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

void CoachProcess::signal(int sig) {
  // The guard matters: kill with a pid of -1 would signal every process the user is allowed to
  // signal.
  if (pid_ > 0) kill(pid_, sig);
}

std::string CoachProcess::stdout_text() const { return read_file(dir_ + "/stdout.txt"); }
std::string CoachProcess::stderr_text() const { return read_file(dir_ + "/stderr.txt"); }
std::string CoachProcess::file_text(const std::string& relative) const { return read_file(dir_ + "/" + relative); }

// extra is appended as it stands after the port line, so several settings need their own line
// breaks.
std::string conf_for(int port, const std::string& extra) {
  std::ostringstream s;
  s << "server 127.0.0.1\nport " << port << "\n" << extra;
  return s.str();
}
