// Test helpers for the practice server program: a runner that starts it in
// a temporary folder and learns its ports, and a UDP client on 127.0.0.1.
#ifndef PRACTICE_TEST_PROCESS_H
#define PRACTICE_TEST_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

class Server_Process {
 public:
  // Starts the practice server in a fresh temporary folder (or in dir when
  // given) with these arguments; waits up to 10 s for its port line.
  explicit Server_Process(const std::vector<std::string>& args, const std::string& dir = "");
  ~Server_Process();
  Server_Process(const Server_Process&) = delete;
  Server_Process& operator=(const Server_Process&) = delete;

  bool started() const { return coach_port_ > 0; }
  int coach_port() const { return coach_port_; }
  int trainer_port() const { return trainer_port_; }
  // Exit status, or -1 after timeout seconds (the process is then killed).
  int wait(double timeout);
  const std::string& dir() const { return dir_; }
  std::string file(const std::string& name) const;
  std::string stdout_text() const { return file("stdout.txt"); }

 private:
  std::string dir_;
  bool own_dir_ = false;
  pid_t pid_ = -1;
  int status_ = -1;
  int coach_port_ = 0;
  int trainer_port_ = 0;
};

class Udp_Client {
 public:
  Udp_Client();
  ~Udp_Client();
  Udp_Client(const Udp_Client&) = delete;
  Udp_Client& operator=(const Udp_Client&) = delete;

  // Sends text to 127.0.0.1:port, with its zero byte unless zero is false.
  void send(int port, const std::string& text, bool zero = true);
  // The next datagram within timeout seconds: its bytes and sender's port.
  bool receive(std::string* bytes, int* from_port, double timeout);
  // Receives until a datagram's text starts with prefix; the texts before
  // it go to *skipped when given.
  bool receive_until(const std::string& prefix, std::string* text, int* from_port, double timeout,
                     std::vector<std::string>* skipped = nullptr);

 private:
  int fd_ = -1;
};

// The text of a datagram: its bytes before the first zero byte.
std::string datagram_text(const std::string& bytes);
// Arguments that run a short fast match on free ports with no chatter.
std::vector<std::string> quick_match_args(int cycles = 300);
double seconds_now();

#endif
