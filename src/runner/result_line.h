// "coach --result FILE": the outcome of a recorded match in one line of
// plain text for scripts (the teams, the score, the last cycle shown and
// whether the match reached its time_over), read by the game log reader.
#ifndef KOLVADO_RUNNER_RESULT_LINE_H
#define KOLVADO_RUNNER_RESULT_LINE_H

#include <string>

namespace runner {

struct Match_Result {
  bool teams = false;  // a team line was read (the names and score are its)
  std::string names[2];
  int score[2] = {0, 0};
  int last_cycle = 0;  // the cycle of the last show, 0 without one
  bool time_over = false;
};

// Reads the whole log (plain or gzip). False when it cannot be read as a
// game log at all (*error says why, *result is left empty); true otherwise,
// with *error set when a damaged line stopped the reading (the result is
// then what came before it) and *warning when the file was cut short.
bool read_match_result(const char* path, Match_Result* result, std::string* error, std::string* warning);

// A team name as the line carries it: at most 15 of the letters, digits,
// '-' and '_' the server allows; any other byte becomes '_' and a longer
// name is cut, so that a log of another origin still gives one word.
std::string result_name(const std::string& name);

// "LEFT RIGHT SCORE_L SCORE_R LAST_CYCLE TIME_OVER" (TIME_OVER 1 or 0);
// without a team line the first four words are "-".
std::string result_line(const Match_Result& result);

// Whether the command line asks for a result line ("--result" among its words).
bool is_result_run(int argc, char** argv);
// coach --result FILE: the line on standard output. Exit status 0 when the
// log was read to its end (a log cut short too, with a warning on standard
// error), 1 when it could not be read whole (the line of what came before
// a damaged part is still printed; none for a file that is no game log),
// 2 for a command line it does not take.
int run_result(int argc, char** argv);

}  // namespace runner

#endif
