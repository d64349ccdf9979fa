// The practice server's command line: one table of options, their
// defaults, checks and help texts.
#ifndef KOLVADO_PRACTICE_SERVER_OPTIONS_H
#define KOLVADO_PRACTICE_SERVER_OPTIONS_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace practice {

struct Options {
  std::string host = "127.0.0.1";
  int coach_port = 6002;
  int trainer_port = 6001;
  std::string team = "Kolvado";
  std::string opponent = "Opponent";
  std::string side = "l";
  std::string seed;  // empty: drawn from the clock (and printed)
  bool fast = false;
  int step_ms = 100;
  int pause_us = 100;
  int think_timeout_ms = 1250;
  int cycles = 6000;
  int wait_views = 200;
  double chatter = 4.0;
  std::string truth = "truth.csv";
  std::string players_log = "players.log";
  std::string record;
  std::string record_incoming;
  std::string replay;
  double connect_timeout = 0.0;  // seconds; 0 waits for ever
  bool no_coach_mode = false;
  bool progress = false;
  bool help = false;

  uint64_t seed_value = 0;  // the seed in effect after parsing
};

// Reads the arguments after the program name; false with a message for
// the user in *error.
bool parse_options(int argc, char** argv, Options* out, std::string* error);
void print_usage(FILE* out);

}  // namespace practice

#endif
