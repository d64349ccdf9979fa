// The command line: its words, the usage text and the help.
#include "config/config.h"

#include <cstdio>
#include <cstring>

namespace {
// The live run's words, as the usage names them, and the hint after a
// command-line problem.
const char kLiveUsage[] =
    "usage: coach [-offline] [-file CONF]... [--statistics-mode classic|exact] (coach --help lists every word)";

// A word of two dashes and more that a live run does not take.
bool is_unknown_option(const char* word) {
  if (std::strncmp(word, "--", 2) != 0 || word[2] == '\0') return false;
  return std::strcmp(word, "--statistics-mode") != 0 && std::strcmp(word, "--help") != 0;
}
}  // namespace

// coach [-file NAME] [-offline] [--statistics-mode classic|exact]
// Each word is examined by itself: the name after "-file" also takes its own
// turn, so "-file -offline" tries a file named "-offline" and sets offline.
// Every named file that opens is read, in order, in place of "coach.conf".
void TConfig::get_config(int argc, char** argv) {
  bool named_file_read = false;
  // The words of coach --log are its own (it reads the settings through here).
  bool log_run = false;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
    log_run = log_run || std::strcmp(argv[i], "--log") == 0;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "-file") == 0) {
      const char* name = i + 1 < argc && argv[i + 1] != nullptr ? argv[i + 1] : "";
      if (read_named_config_file(name)) named_file_read = true;
    } else if (std::strcmp(argv[i], "-offline") == 0) {
      offline = true;
    }
  }
  if (!named_file_read) read_config_file("coach.conf");
  // The command line's estimator wins over the files'.
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "-file") == 0) {
      ++i;
    } else if (std::strcmp(argv[i], "--statistics-mode") == 0) {
      const char* value = i + 1 < argc && argv[i + 1] != nullptr ? argv[++i] : "";
      if (std::strcmp(value, "classic") == 0 || std::strcmp(value, "exact") == 0) {
        statistics_mode = value[0] == 'e' ? statistics_exact : statistics_classic;
        statistics_mode_configured = true;
      } else {
        command_line_problem = "--statistics-mode takes classic or exact";
      }
    } else if (!log_run && command_line_problem == nullptr && is_unknown_option(argv[i])) {
      // A mistyped option ("--lgo" for "--log") must not start a live coach.
      std::snprintf(command_line_problem_text_, sizeof command_line_problem_text_, "unknown option %.200s\n%s",
                    argv[i], kLiveUsage);
      command_line_problem = command_line_problem_text_;
    }
  }
  compute_kickable_area();
  std::fflush(stdout);
}

const char kCoachUsage[] =
    "usage: coach [-offline] [-file CONF]... [--statistics-mode classic|exact]\n"
    "       coach --log FILE|FOLDER... [--team NAME | --side l|r] [-o DIR] [--truth] [--no-page] [--jobs N]\n"
    "             [-file CONF] [--statistics-mode classic|exact]\n"
    "       coach --result FILE\n"
    "       coach --help | -h\n"
    "\n"
    "Without --log: the online coach of the team team_name, a client of the simulator's server at\n"
    "server:port (the settings of coach.conf in the working folder; port 6002 by default). It follows\n"
    "the match, advises its players and prints its report at the end, about a second after the server\n"
    "falls silent (or on Ctrl-C or SIGTERM).\n"
    "  -offline          connect as the trainer (offline coach) instead; port 6001 by default, and the\n"
    "                    server must run with server::coach=true\n"
    "  -file CONF        read the settings from CONF instead of coach.conf; several are read in order\n"
    "  --statistics-mode classic|exact\n"
    "                    the estimator of the statistics, over the statistics_mode setting (default\n"
    "                    classic in a live run)\n"
    "\n"
    "With --log: the server's game logs (.rcg or .rcg.gz, or every one of a folder) run offline through\n"
    "the coach, one result folder per match; nothing is sent to any server.\n"
    "  --team NAME       the coach's team (default: the team_name setting)\n"
    "  --side l|r        the coach's team by its field side instead\n"
    "  -o DIR            where the result folders go (default: the current folder)\n"
    "  --truth           also write truth.csv, the exact truth of the match\n"
    "  --no-page         leave out the match page (match_report.html)\n"
    "  --jobs N          matches at once (default: the cores the process may use)\n"
    "  -file CONF        the settings, as in a live run\n"
    "  --statistics-mode classic|exact\n"
    "                    the estimator; default exact for a game log (it holds the exact record of each\n"
    "                    kick), unless the settings name one\n"
    "  Without --team or --side, a log whose teams do not include team_name is read as the left team's.\n"
    "\n"
    "With --result: one line for scripts from a game log (plain or gzip), read whole:\n"
    "  LEFT RIGHT SCORE_L SCORE_R LAST_CYCLE TIME_OVER\n"
    "                    the last team line's names and score (\"- - - -\" without one), the last\n"
    "                    show's cycle, and 1 when the match reached time_over, else 0\n"
    "\n"
    "  --help, -h        print this and exit\n"
    "\n"
    "A live run stops on an unknown option of two dashes (exit status 2, nothing sent); it ignores\n"
    "every other word and names it on standard error. The settings:\n"
    "docs/configuration.md; the replay of game logs: docs/gamelog.md.\n";

namespace {
bool same(const char* word, const char* known) { return std::strcmp(word, known) == 0; }
}  // namespace

bool asks_for_help(int argc, char** argv) {
  bool log_run = false;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) log_run = log_run || same(argv[i], "--log");
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    const char* word = argv[i];
    // The words that take the next one as their value.
    if (same(word, "-file") || same(word, "--statistics-mode") ||
        (log_run && (same(word, "-o") || same(word, "--team") || same(word, "--side") || same(word, "--jobs")))) {
      ++i;
      continue;
    }
    if (same(word, "--help") || same(word, "-h")) return true;
  }
  return false;
}

void report_unknown_words(int argc, char** argv) {
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (same(argv[i], "-file") || same(argv[i], "--statistics-mode")) {
      ++i;  // the name of a settings file, the estimator (checked as the settings are read)
    } else if (is_unknown_option(argv[i])) {
      // Not ignored: the settings reader makes it the run's command-line problem.
    } else if (!same(argv[i], "-offline")) {
      std::fprintf(stderr, "coach: unknown word \"%s\" ignored (coach --help lists the words)\n", argv[i]);
    }
  }
}
