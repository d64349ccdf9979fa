// The result line of a recorded match: its teams, score, last cycle and end.
#include "runner/result_line.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gamelog/reader.h"

namespace runner {

namespace {

// Answers the --result command: run_result checks the words, read_match_result goes through the
// log once, and result_line puts what it found into one line. Two readers share the pass: one
// walks through the file, the other parses just the team and play mode lines handed to it as
// copies. Each team line replaces the figures of the one before, so the last one read gives the
// names and score. A damaged line ends the pass, yet what was gathered before it is kept and
// printed.
bool starts_with(const char* line, size_t length, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(line, prefix, n) == 0;
}

const char kUsage[] = "usage: coach --result FILE\n";

}  // namespace

bool read_match_result(const char* path, Match_Result* result, std::string* error, std::string* warning) {
  *result = Match_Result();
  error->clear();
  warning->clear();
  // The lines come by the reader's fast path, unparsed: only the cycle of a
  // show is needed, and the few team and play mode lines are parsed by a
  // second reader as it takes lines handed to it.
  gamelog::Game_Log_Reader lines;
  // The only way to return false: once the log is open, every later problem goes into *error or
  // *warning and the result stands.
  if (!lines.open(path)) {
    *error = lines.error();
    return false;
  }
  gamelog::Game_Log_Reader items;
  std::vector<char> copy;
  int last_cycle = 0;
  while (lines.next_whole_line()) {
    const char* line = lines.line();
    const size_t length = lines.line_length();
    if (starts_with(line, length, "(show ")) {
      // The cycle, as the full parse of a show reads it.
      size_t i = 6;
      // The digits start at 6, the length of "(show ", and must end at a blank: "(show 6000 "
      // gives 6000. Reading stops once the value reaches 100000000, so it stays below 1000000000
      // and fits the int it is cast to; a further digit then stands where the blank must be, and
      // the line is malformed.
      long cycle = 0;
      while (i < length && line[i] >= '0' && line[i] <= '9' && cycle < 100000000) cycle = cycle * 10 + (line[i++] - '0');
      if (i == 6 || i >= length || line[i] != ' ') {
        *error = "line " + std::to_string(lines.line_number()) + ": malformed show";
        break;
      }
      last_cycle = static_cast<int>(cycle);
    } else if (starts_with(line, length, "(team ") || starts_with(line, length, "(playmode ")) {
      // The copy gives take_line a buffer of its own to work in, with zero bytes after the text;
      // the length passed is still that of the line itself.
      copy.assign(line, line + length);
      copy.resize(length + 17, '\0');
      const gamelog::Item_Kind kind = items.take_line(copy.data(), length, lines.line_number());
      if (kind == gamelog::item_team) {
        const gamelog::Log_Team& team = items.team();
        result->teams = true;
        for (int side = 0; side < 2; ++side) {
          result->names[side] = team.names[side];
          result->score[side] = team.score[side];
        }
      } else if (kind == gamelog::item_play_mode) {
        // Set once and not cleared by a later play mode.
        if (std::strcmp(items.play_mode().mode, "time_over") == 0) result->time_over = true;
      } else {
        *error = items.error();
        break;
      }
    }
  }
  result->last_cycle = last_cycle;
  // A damaged line found above keeps its message over the reader's own, and a warning is taken
  // only when there is no error.
  if (error->empty() && lines.failed()) *error = lines.error();
  if (error->empty()) *warning = lines.warning();
  return true;
}

// The limit is tested before each byte is added, so the name ends at 15. "Red Team.1" becomes
// "Red_Team_1", and an empty name becomes "_", because the line is split at blanks and must keep
// its six words.
std::string result_name(const std::string& name) {
  std::string plain;
  for (const char c : name) {
    if (plain.size() == 15) break;
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_';
    plain += allowed ? c : '_';
  }
  return plain.empty() ? "_" : plain;
}

// A finished match gives "Red Blue 3 1 6000 1"; a log with shows up to cycle 120 and no team line
// gives "- - - - 120 0".
std::string result_line(const Match_Result& result) {
  std::string line;
  if (result.teams)
    line = result_name(result.names[0]) + " " + result_name(result.names[1]) + " " + std::to_string(result.score[0]) +
           " " + std::to_string(result.score[1]);
  else
    line = "- - - -";
  line += " " + std::to_string(result.last_cycle) + (result.time_over ? " 1" : " 0");
  return line;
}

// Finds the word in any position, which leaves it to run_result to refuse other words around it.
bool is_result_run(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i)
    if (std::strcmp(argv[i], "--result") == 0) return true;
  return false;
}

int run_result(int argc, char** argv) {
  const char* path = nullptr;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    // The word after --result is taken as the file whatever it looks like. A second --result, or
    // one with nothing after it, fails this test and is refused below like any unknown word.
    if (std::strcmp(argv[i], "--result") == 0 && path == nullptr && i + 1 < argc && argv[i + 1] != nullptr) {
      path = argv[++i];
      continue;
    }
    std::fprintf(stderr, "coach: --result takes one game log and nothing else (%s)\n%s", argv[i], kUsage);
    return 2;
  }
  if (path == nullptr || path[0] == '\0') {
    std::fprintf(stderr, "coach: --result needs a game log\n%s", kUsage);
    return 2;
  }
  Match_Result result;
  std::string error;
  std::string warning;
  if (!read_match_result(path, &result, &error, &warning)) {
    std::fprintf(stderr, "coach --result: %s: %s\n", path, error.c_str());
    return 1;
  }
  // The result is flushed before a warning or error is written, so the line comes first where both
  // streams go to one place.
  std::printf("%s\n", result_line(result).c_str());
  std::fflush(stdout);
  if (!warning.empty()) std::fprintf(stderr, "coach --result: %s: %s\n", path, warning.c_str());
  if (!error.empty()) {
    std::fprintf(stderr, "coach --result: %s: %s\n", path, error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace runner
