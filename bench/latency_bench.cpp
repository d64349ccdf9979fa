// End-to-end latency of the coach program on loopback: this program plays
// the server for a real coach process, and many times over lets the
// opponents score, stops play for the kick-off and sends the view that makes
// the coach speak; it time-stamps that view's send and the arrival of the
// first advice datagram, and prints the median and the 99th percentile.
//   latency_bench [--coach PATH] [--stops N]
// Between stops play goes on for a few cycles in the server's synchronous
// mode ("(think)" / "(done)"), so every measured view finds the coach idle.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#ifndef COACH_BINARY
#define COACH_BINARY "coach"
#endif

namespace {

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int bind_loopback(int* port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
    close(fd);
    return -1;
  }
  socklen_t length = sizeof local;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  *port = ntohs(local.sin_port);
  return fd;
}

// The server's two sockets: the one the coach's init goes to, and the
// client's own port every later datagram comes from and goes to.
struct Server {
  int main_fd = -1;
  int reply_fd = -1;
  int port = 0;
  int reply_port = 0;
  sockaddr_in client{};

  // One datagram on either socket within timeout_ms; its text in *text.
  bool receive(std::string* text, int timeout_ms) {
    pollfd fds[2] = {{main_fd, POLLIN, 0}, {reply_fd, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return false;
    const int fd = (fds[0].revents & POLLIN) != 0 ? main_fd : reply_fd;
    char buffer[8193];
    socklen_t length = sizeof client;
    const ssize_t got = recvfrom(fd, buffer, sizeof buffer - 1, 0, reinterpret_cast<sockaddr*>(&client), &length);
    if (got < 0) return false;
    buffer[got] = '\0';
    *text = buffer;
    return true;
  }
  bool receive_until(const char* prefix, int timeout_ms, std::string* text = nullptr) {
    const long long end = now_ns() + static_cast<long long>(timeout_ms) * 1000000LL;
    std::string got;
    while (now_ns() < end) {
      const int left = static_cast<int>((end - now_ns()) / 1000000LL) + 1;
      if (!receive(&got, left)) return false;
      if (got.compare(0, std::strlen(prefix), prefix) == 0) {
        if (text != nullptr) *text = got;
        return true;
      }
    }
    return false;
  }
  void send(const std::string& text) {
    sendto(reply_fd, text.c_str(), text.size() + 1, 0, reinterpret_cast<const sockaddr*>(&client), sizeof client);
  }
};

// (see_global T ((g r) 52.5 0) ((g l) -52.5 0) ((b) x y vx vy) ((p "Kolvado" 1 goalie) x y vx vy body neck) ...)
std::string view(int cycle, float ball_x) {
  char text[4096];
  int n = std::snprintf(text, sizeof text, "(see_global %d ((g r) 52.5 0) ((g l) -52.5 0) ((b) %.4f 3.3307 0.812339 -0.0520158)",
                        cycle, static_cast<double>(ball_x));
  for (int team = 0; team < 2; ++team) {
    for (int unum = 1; unum <= 11 && n > 0 && n < static_cast<int>(sizeof text); ++unum) {
      const float x = (team == 0 ? -1.0f : 1.0f) * (50.0f - 4.3f * static_cast<float>(unum - 1));
      const float y = -30.0f + 5.7f * static_cast<float>(unum);
      n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " ((p \"%s\" %d%s) %.4f %.4f 0.213 -0.0412 %d %d)",
                         team == 0 ? "Kolvado" : "Opponent", unum, unum == 1 ? " goalie" : "", static_cast<double>(x),
                         static_cast<double>(y), unum * 13 - 90, unum * 7 - 40);
    }
  }
  return std::string(text) + ")";
}

std::string hear(int cycle, const std::string& word) { return "(hear " + std::to_string(cycle) + " referee " + word + ")"; }

}  // namespace

int main(int argc, char** argv) {
  std::string coach_path = COACH_BINARY;
  int stops = 400;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--coach") == 0) coach_path = argv[i + 1];
    else if (std::strcmp(argv[i], "--stops") == 0) stops = std::max(1, std::atoi(argv[i + 1]));
    else {
      std::fprintf(stderr, "usage: latency_bench [--coach PATH] [--stops N]\n");
      return 2;
    }
  }
  // Stops are 10 cycles apart and must all come before cycle 5000, after
  // which the coach answers every stop differently.
  if (stops > 480) stops = 480;

  Server server;
  server.main_fd = bind_loopback(&server.port);
  server.reply_fd = bind_loopback(&server.reply_port);
  if (server.main_fd < 0 || server.reply_fd < 0) {
    std::fprintf(stderr, "latency_bench: cannot bind on 127.0.0.1\n");
    return 1;
  }
  char dir[] = "/tmp/latency_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    std::fprintf(stderr, "latency_bench: cannot make a working folder\n");
    return 1;
  }
  const std::string work = dir;
  mkdir((work + "/datacomp").c_str(), 0755);
  FILE* conf = std::fopen((work + "/coach.conf").c_str(), "w");
  if (conf == nullptr) return 1;
  std::fprintf(conf, "server 127.0.0.1\nport %d\n", server.port);
  std::fclose(conf);

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) _exit(127);
    const int out = open("coach.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execl(coach_path.c_str(), coach_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  int status = 1;
  std::vector<long long> latencies;
  std::string text;
  if (!server.receive_until("(init ", 5000)) {
    std::fprintf(stderr, "latency_bench: no init from %s\n", coach_path.c_str());
  } else {
    server.send("(init l ok)");
    if (server.receive_until("(eye on)", 5000)) {
      // Synchronous step: the coach has handled everything sent before.
      auto sync = [&]() {
        server.send("(think)");
        return server.receive_until("(done)", 2000);
      };
      for (int i = 0; i < 3; ++i) server.send(view(0, 0.0f));
      server.send(hear(0, "kick_off_l"));
      server.send(view(0, 0.0f));
      server.send(hear(0, "play_on"));
      bool ok = sync();
      int cycle = 0;
      for (int stop = 1; stop <= stops && ok; ++stop) {
        for (int i = 0; i < 9 && ok; ++i) {
          ++cycle;
          server.send(view(cycle, -5.0f + 0.01f * static_cast<float>(cycle % 500)));
          ok = sync();
        }
        ++cycle;
        server.send(hear(cycle, "goal_r_" + std::to_string(stop)));
        server.send(hear(cycle, "kick_off_l"));
        ok = ok && sync();
        const std::string stopped = view(cycle, 0.0f);
        const long long t0 = now_ns();
        server.send(stopped);
        if (!server.receive_until("(say ", 2000)) {
          std::fprintf(stderr, "latency_bench: no advice after stop %d\n", stop);
          ok = false;
          break;
        }
        latencies.push_back(now_ns() - t0);
        ok = sync();  // the rest of the batch comes before the "(done)"
        server.send(hear(cycle, "play_on"));
      }
      status = ok ? 0 : 1;
    }
  }
  // Silence: the coach ends by itself.
  int coach_status = -1;
  for (int i = 0; i < 1000; ++i) {
    int s = 0;
    if (waitpid(pid, &s, WNOHANG) == pid) {
      coach_status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
      break;
    }
    usleep(10000);
  }
  if (coach_status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) {
    const size_t i = static_cast<size_t>(q * static_cast<double>(latencies.size() - 1) + 0.5);
    return static_cast<double>(latencies[std::min(i, latencies.size() - 1)]) / 1000.0;
  };
  if (!latencies.empty()) {
    std::printf("end-to-end latency over %zu stops (view sent -> first advice datagram received): "
                "median %.1f us  p90 %.1f us  p99 %.1f us  max %.1f us  min %.1f us\n",
                latencies.size(), at(0.5), at(0.9), at(0.99), at(1.0), at(0.0));
  }
  std::printf("coach exit status %d\n", coach_status);
  std::remove((work + "/coach.out").c_str());
  std::remove((work + "/coach.conf").c_str());
  std::remove((work + "/datacomp/coachlog").c_str());
  rmdir((work + "/datacomp").c_str());
  rmdir(work.c_str());
  return status == 0 && coach_status == 0 ? 0 : 1;
}
