// Replay and record files of the practice server: a recorded session read
// back as steps of datagrams, and the writer that records every datagram
// sent to (or received from) the coach.
#ifndef KOLVADO_PRACTICE_SERVER_REPLAY_H
#define KOLVADO_PRACTICE_SERVER_REPLAY_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "practice_server/wire.h"

namespace practice {

// One cycle step of a replay: the datagrams sent together, and whether the
// step ends with "(think)" (the coach's "(done)" is awaited then).
struct Replay_Step {
  std::vector<std::string> messages;
  bool think = false;
  bool has_time = false;
  int64_t time_us = 0;  // the recorded time of the step's first datagram
};

// The file: one server message a line, optionally "MICROSECONDS<TAB>" first
// (see wire.h for the escapes). Sample:
//   120\t(server_param (audio_cut_dist 50)...)
//   31450\t(see_global 0 ((g r) 52.5 0) ((g l) -52.5 0) ((b) 0 0 0 0) ...)
//   31470\t(think)
// The steps: the messages before the first global view are sent right after
// the init reply (the parameters); then a step ends after each "(think)"
// line, or, in a file without any, after each global view. Replies to the
// coach's commands ("(init ", "(ok ", "(error ", "(warning ") are left out:
// the practice server answers the commands itself.
class Replay_File {
 public:
  // Reads the whole file; false with *error naming the line.
  bool load(const std::string& path, std::string* error);
  const std::vector<std::string>& preamble() const { return preamble_; }
  const std::vector<Replay_Step>& steps() const { return steps_; }

  // Splits already read lines into the preamble and steps (for tests).
  void build(const std::vector<Replay_Line>& lines);

 private:
  std::vector<std::string> preamble_;
  std::vector<Replay_Step> steps_;
};

// Writes datagrams as replay lines with their timestamps.
class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool open(const std::string& path, std::string* error);
  bool is_open() const { return file_ != nullptr; }
  // The datagram's bytes, its zero byte left out.
  void write(int64_t time_us, const char* data, size_t size);
  void flush();

 private:
  FILE* file_ = nullptr;
};

}  // namespace practice

#endif
