// Test helpers for end-to-end runs: a stand-in server on 127.0.0.1 that
// answers the init from a new port, as the real server does, and records
// every datagram it gets; and a runner for the real coach binary in a
// temporary working directory.
#ifndef COACH_TEST_STAND_IN_H
#define COACH_TEST_STAND_IN_H

#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct Datagram {
  std::string bytes;  // exactly as received, the terminating zero included
  int local_port;     // the stand-in's port it arrived at
  // The text before the first zero byte.
  std::string text() const { return std::string(bytes.c_str()); }
};

class StandInServer {
 public:
  // Binds the server socket (the one coach.conf names) and the reply socket
  // (the "new port" of the real server) on address, both on free ports.
  explicit StandInServer(const char* address = "127.0.0.1");
  // The same with the server socket on a given port (0 for a free one);
  // throws when the port is taken.
  StandInServer(const char* address, int port);
  ~StandInServer();
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  int port() const { return port_; }
  int reply_port() const { return reply_port_; }

  // Waits up to timeout seconds for one datagram on either socket; records
  // it in received and learns the client's address from it.
  bool receive(Datagram* out, double timeout);
  // Waits for a datagram whose text starts with prefix; earlier ones are
  // recorded too. False on timeout.
  bool receive_until(const std::string& prefix, Datagram* out, double timeout);
  // Waits for the init on the server port and answers reply from the reply
  // port. The init datagram is stored in *init when given.
  bool await_init(Datagram* init = nullptr, const std::string& reply = "(init l ok)", double timeout = 5.0);
  // Sends text and its zero byte from the reply port to the client.
  void send(const std::string& text);
  // Sends exactly these bytes from the reply port to the client.
  void send_raw(const std::string& bytes);
  // Receives until nothing arrives for quiet seconds (or total elapses).
  void drain(double quiet, double total = 10.0);
  bool has_client() const { return has_client_; }
  // The client's address, as learned from its latest datagram.
  const sockaddr_in& client() const { return client_; }

  std::vector<Datagram> received;

 private:
  int server_fd_ = -1;
  int reply_fd_ = -1;
  int port_ = 0;
  int reply_port_ = 0;
  bool has_client_ = false;
  sockaddr_in client_{};
};

// A UDP socket on another loopback address (for example 127.0.0.2) that sends
// to the coach's port, to check that foreign datagrams are discarded.
class ForeignSender {
 public:
  explicit ForeignSender(const char* address);
  ~ForeignSender();
  void send_to(const sockaddr_in& target, const std::string& text);
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class CoachProcess {
 public:
  // A temporary working directory with coach.conf holding conf_text (none
  // when conf_text is null) and, when make_datacomp is set, a datacomp folder.
  explicit CoachProcess(const char* conf_text, bool make_datacomp = true);
  ~CoachProcess();
  CoachProcess(const CoachProcess&) = delete;
  CoachProcess& operator=(const CoachProcess&) = delete;

  // Starts the coach binary with these arguments (after the program name).
  void start(const std::vector<std::string>& args = {});
  // Waits for the end; returns the exit status, or -1 after timeout seconds
  // (the process is then killed). *elapsed gets the seconds since start.
  int wait(double timeout, double* elapsed = nullptr);
  // The exit status when the coach has ended, else -1; never kills it.
  int try_wait();
  void signal(int sig);
  bool running() const { return pid_ > 0; }
  std::string stdout_text() const;
  std::string stderr_text() const;
  std::string file_text(const std::string& relative) const;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  double started_ = 0.0;
  int status_ = -1;
};

// Starts program with argv (argv[0] included) in dir, with standard output and
// error going to dir/stdout.txt and dir/stderr.txt, standard input from
// /dev/null, and a clean signal mask. Returns the child's pid.
pid_t spawn_in_dir(const std::string& dir, const std::vector<std::string>& argv);

// A coach.conf that points the coach at 127.0.0.1:port, plus extra lines.
std::string conf_for(int port, const std::string& extra = "");
// Seconds on a monotonic clock.
double now_seconds();
std::string read_file(const std::string& path);

#endif
