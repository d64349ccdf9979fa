// Reader of recorded sessions in the practice server's replay format: one
// server message per line, optionally prefixed by a time stamp in
// microseconds and a tab; inside a message \\, \n, \t, \r, \0 and \xHH
// stand for a backslash, a line feed, a tab, a carriage return, a zero byte
// and any other byte.
//   1700000000123456\t(see_global 12 ((g r) 52.5 0) ((g l) -52.5 0) ((b) 1.2 -0.5 0.3 0) ...)
//   (hear 12 referee kick_in_l)
#ifndef COACH_BENCH_REPLAY_FILE_H
#define COACH_BENCH_REPLAY_FILE_H

#include <string>
#include <vector>

// One recorded message, decoded (without its terminating zero byte).
struct Recorded_Message {
  std::string bytes;
  bool view;  // a global view ("(see_global ")
};

// Reads every message of the file; false (and a line on standard error)
// when the file cannot be read or holds no message.
bool read_replay_file(const std::string& path, std::vector<Recorded_Message>* out);
// The message of one line of the file, decoded.
std::string decode_replay_line(const std::string& line);

// Where the benchmarks find the recorded match: "--data FILE" on the command
// line (the two arguments are then removed), else the copy the build
// extracted from bench/data.
std::string recorded_match_path(int* argc, char** argv);
// The same with the extracted first half of a real match of the simulator's
// server as the default (the views of client version 14).
std::string recorded_real_match_path(int* argc, char** argv);
// Whether the word is on the command line; it is then removed.
bool take_option(int* argc, char** argv, const char* word);

#endif
