// The practice server runner and the UDP client of the end-to-end tests.
#include "practice_process.h"
#include "stand_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef PRACTICE_SERVER_BINARY
// Runs the server as a child process and talks to it over UDP, so that a test meets it through its
// ports, its exit status and the files in its folder. Server_Process spawns the child and polls
// its stdout.txt until the port line appears; the test hands those ports to Udp_Client, which
// keeps one socket for its whole life. The pid tells what is left to do: while it is positive the
// child has not been reaped, and wait or the destructor must still do it.
#define PRACTICE_SERVER_BINARY "practice_server"
#endif

double seconds_now() {
  // The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string datagram_text(const std::string& bytes) { return std::string(bytes.c_str()); }

std::vector<std::string> quick_match_args(int cycles) {
  return {"--fast", "--seed", "3", "--cycles", std::to_string(cycles), "--wait-views", "3", "--chatter", "0"};
}

Server_Process::Server_Process(const std::vector<std::string>& args, const std::string& dir) {
  if (dir.empty()) {
    // mkdtemp writes the final name into its argument, so this must be a writable array.
    char pattern[] = "/tmp/practice-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = made;
    own_dir_ = true;
  } else {
    dir_ = dir;
  }
  // Port 0 lets several servers run side by side without a clash; the real ports are then learned
  // from the server's output.
  std::vector<std::string> all = {PRACTICE_SERVER_BINARY, "--coach-port", "0", "--trainer-port", "0",
                                  "--connect-timeout", "30"};
  all.insert(all.end(), args.begin(), args.end());
  pid_ = spawn_in_dir(dir_, all);
  const double end = seconds_now() + 10.0;
  while (seconds_now() < end) {
    const std::string text = stdout_text();
    int coach = 0;
    int trainer = 0;
    const size_t at = text.find("coach port ");
    // Both numbers must parse; a line with only the first sends the loop round again.
    if (at != std::string::npos && std::sscanf(text.c_str() + at, "coach port %d, trainer port %d", &coach, &trainer) == 2) {
      coach_port_ = coach;
      trainer_port_ = trainer;
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped and its pid may go to another process; -1 keeps wait and the
      // destructor from touching it. The ports stay 0, so started() is false.
      pid_ = -1;
      // As in a shell: exit 3 gives 3, death by signal 9 gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return;
    }
    usleep(5000);
  }
}

Server_Process::~Server_Process() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (own_dir_ && std::getenv("COACH_KEEP_TEST_DIRS") == nullptr) {
    const std::string command = "rm -rf '" + dir_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
}

int Server_Process::wait(double timeout) {
  if (pid_ <= 0) return status_;
  const double end = seconds_now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (seconds_now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    usleep(2000);
  }
}

std::string Server_Process::file(const std::string& name) const {
  // A file that does not exist reads as an empty text, so the constructor can poll stdout.txt
  // before it is there.
  std::ifstream in(dir_ + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Udp_Client::Udp_Client() {
  fd_ = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &local.sin_addr);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) throw std::runtime_error("bind failed");
  // Asks for 4 MiB, because datagrams that arrive while the buffer is full are lost; the kernel
  // may grant less.
  int size = 1 << 22;
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

Udp_Client::~Udp_Client() {
  if (fd_ >= 0) close(fd_);
}

void Udp_Client::send(int port, const std::string& text, bool zero) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<unsigned short>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  std::string bytes = text;
  if (zero) bytes.push_back('\0');
  sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

bool Udp_Client::receive(std::string* bytes, int* from_port, double timeout) {
  pollfd p{fd_, POLLIN, 0};
  const int ready = poll(&p, 1, static_cast<int>(timeout * 1000.0));
  if (ready <= 0) return false;
  char buffer[9000];
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) return false;
  bytes->assign(buffer, static_cast<size_t>(n));
  if (from_port != nullptr) *from_port = ntohs(from.sin_port);
  return true;
}

bool Udp_Client::receive_until(const std::string& prefix, std::string* text, int* from_port, double timeout,
                               std::vector<std::string>* skipped) {
  // One deadline for the whole search: each receive gets only the time that is left, so a stream
  // of other datagrams cannot stretch it.
  const double end = seconds_now() + timeout;
  std::string bytes;
  while (seconds_now() < end) {
    if (!receive(&bytes, from_port, end - seconds_now())) return false;
    const std::string t = datagram_text(bytes);
    if (t.compare(0, prefix.size(), prefix) == 0) {
      if (text != nullptr) *text = t;
      return true;
    }
    if (skipped != nullptr) skipped->push_back(t);
  }
  return false;
}
