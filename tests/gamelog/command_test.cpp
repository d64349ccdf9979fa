// coach --log as a user runs it: the result folders of several files, the
// messages and exit statuses of bad command lines, missing teams and
// damaged files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "log_fixture.h"
#include "scripted_match.h"

namespace {

struct Coach_Run {
  int status;
  std::string err;
};

// Runs the coach in dir with the arguments (test-made paths only), with the
// environment's settings env ("NAME=VALUE ...") when given.
Coach_Run coach(const std::string& dir, const std::string& args, const std::string& env = "") {
  // The cd makes relative paths in args, and both output files, refer to dir. The env settings
  // stand directly before the binary, so they hold for the coach alone and not for the shell.
  // Input from /dev/null keeps a coach that reads its input from waiting on the terminal.
  const std::string command =
      "cd '" + dir + "' && " + env + " '" COACH_BINARY "' " + args + " > stdout.txt 2> stderr.txt < /dev/null";
  const int raw = std::system(command.c_str());
  return Coach_Run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, log_fixture::read_file(dir + "/stderr.txt")};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// GoogleTest builds a new fixture object for each test, so each one has its own directory, which
// the destructor removes even after a failed assertion.
class Log_Command : public ::testing::Test {
 protected:
  ~Log_Command() override { log_fixture::remove_dir(dir); }
  std::string dir = log_fixture::temp_dir();
  std::string match = log_fixture::scripted_match();
};

TEST_F(Log_Command, SeveralFilesOneResultFolderEach) {
  const std::string logs = dir + "/logs";
  ASSERT_EQ(std::system(("mkdir -p '" + logs + "'").c_str()), 0);
  log_fixture::write_plain(logs, "a.rcg", match);
  log_fixture::write_gzip(logs, "b.rcg.gz", {match});
  std::string damaged = match;
  damaged.replace(damaged.find("(show 5 "), 8, "(show x ");
  log_fixture::write_plain(logs, "c.rcg", damaged);
  log_fixture::write_plain(logs, "notes.txt", "not a log, not named like one\n");

  // The folder itself is given as the log. The expected count of 2 read and 1 failed leaves no
  // room for notes.txt, so a file without a log's name is passed over and not counted as a
  // failure.
  const Coach_Run run = coach(dir, "--log logs --team Home -o out --truth --no-page");
  // One damaged file is enough for status 1, but the results of the other two must still be there.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "logs/c.rcg: line 13: malformed show: no cycle")) << run.err;
  EXPECT_TRUE(contains(run.err, "coach --log: 2 matches read, 1 failed; results in " + dir + "/out")) << run.err;
  // The result folder is the file's name without .rcg or .rcg.gz, so a.rcg and b.rcg.gz give a and
  // b.
  for (const char* name : {"a", "b"}) {
    const std::string folder = dir + "/out/" + name;
    const std::string report = log_fixture::read_file(folder + "/report.txt");
    EXPECT_TRUE(contains(report, "Logging SBE information...")) << name;
    EXPECT_TRUE(contains(report, "Statistics exported: ./events.csv")) << name;
    EXPECT_TRUE(contains(log_fixture::read_file(folder + "/events.csv"), "Type,Side1,Unum1")) << name;
    EXPECT_TRUE(contains(log_fixture::read_file(folder + "/summary.json"), "\"Home\"")) << name;
    EXPECT_TRUE(contains(log_fixture::read_file(folder + "/truth.csv"), ",counter,l,,,,,,,,passes,1")) << name;
  }
  // Plain and gzip: the same match, the same figures.
  EXPECT_EQ(log_fixture::read_file(dir + "/out/a/summary.json"), log_fixture::read_file(dir + "/out/b/summary.json"));
  // The damaged log leaves no report text behind, not even for the cycles before the bad line.
  EXPECT_EQ(log_fixture::read_file(dir + "/out/c/report.txt"), "");
}

TEST_F(Log_Command, TheTeamMustBeInTheLog) {
  log_fixture::write_plain(dir, "m.rcg", match);
  const Coach_Run missing = coach(dir, "--log m.rcg --team Nobody -o out --no-page");
  // The log can be read; the absent team alone makes this a failure with status 1, unlike the
  // status 2 of a malformed command line.
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(contains(missing.err, "team Nobody is not in this log (its teams: Home, Away)")) << missing.err;
  // By side: the right team is Away.
  const Coach_Run right = coach(dir, "--log m.rcg --side r -o out --no-page");
  EXPECT_EQ(right.status, 0) << right.err;
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/m/summary.json"), "\"Away\""));
}

TEST_F(Log_Command, CutFileIsReadWithItsWarning) {
  // The cut falls 20 characters after the start of show 9, in the middle of a line. Unlike the
  // malformed show of the first test, a file that merely ends early counts as read: a warning and
  // status 0.
  log_fixture::write_plain(dir, "cut.rcg", match.substr(0, match.find("(show 9 ") + 20));
  const Coach_Run run = coach(dir, "--log cut.rcg --team Home --no-page");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.err, "cut.rcg: warning: cut short in line 22")) << run.err;
  // Without -o the results land in a folder named after the log, directly in dir.
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/cut/report.txt"), "Logging SBE information..."));
}

// What the reader passed over, and the impossible player types, get one
// line each naming the file; in the exact mode the types are said once.
TEST_F(Log_Command, PassedOverDataAndImpossibleTypesAreSaid) {
  // The compressed file is read back so that four plain bytes can be appended after its complete
  // gzip data; these are the 4 bytes in the expected warning.
  const std::string packed = log_fixture::read_file(log_fixture::write_gzip(dir, "x.gz", {match}));
  log_fixture::write_plain(dir, "trailing.rcg.gz", packed + "junk");
  std::string types = match;
  // The searched text is 21 characters long. Only its first occurrence is replaced, which makes
  // the margin of player type 1 negative and leaves the rest of the log as it was.
  const size_t at = types.find("(kickable_margin 0.8)");
  types.replace(at, 21, "(kickable_margin -0.8)");
  log_fixture::write_plain(dir, "types.rcg", types);
  log_fixture::write_plain(dir, "exact.conf", "statistics_mode exact\n");
  // The second entry starts with a space because it is appended directly after "-o out".
  for (const char* conf : {"", " -file exact.conf"}) {
    const Coach_Run run = coach(dir, std::string("--log trailing.rcg.gz types.rcg --team Home -o out") + conf +
                                         " --no-page");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "trailing.rcg.gz: warning: 4 bytes after the compressed data start no gzip "
                                  "member: passed over\n"))
        << run.err;
    const std::string line = "types.rcg: warning: player type 1 has an impossible kickable_margin (-0.8): its values "
                             "are not taken (said for the first such type only)\n";
    EXPECT_TRUE(contains(run.err, line)) << run.err;
    // The first and the last occurrence are at the same place, so the words appear just once in
    // the whole error output, for both logs together.
    EXPECT_EQ(run.err.find("player type"), run.err.rfind("player type")) << run.err;
    // Both rounds write to out, so it is removed to let the second start without results from the
    // first.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "/out'").c_str()), 0);
  }
}

TEST_F(Log_Command, BadCommandLines) {
  // No log is written for this test, so m.rcg does not exist. The messages must therefore come
  // from checking the command line, and status 2 sets them apart from the status 1 of a log that
  // fails.
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--log", "--log needs at least one game log or folder"},
      {"--log m.rcg --side x", "--side takes l or r"},
      {"--log m.rcg --team A --side l", "--team and --side do not go together"},
      {"--log m.rcg --jobs 0", "--jobs takes a number from 1 up"},
      {"--log m.rcg --frobnicate", "unknown option --frobnicate"},
      {"--log m.rcg -offline", "-offline does not go with --log"},
  };
  for (const Case& c : cases) {
    const Coach_Run run = coach(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_TRUE(contains(run.err, c.message)) << c.args << ": " << run.err;
    // The usage text is expected in addition to the specific message, not in place of it.
    EXPECT_TRUE(contains(run.err, "usage: coach --log")) << c.args;
  }
}

}  // namespace

namespace {

// With statistics_mode exact the replay writes views of client version 14
// from the shows, and the exact estimator finds the truth's passes.
TEST_F(Log_Command, ExactStatisticsModeOffline) {
  log_fixture::write_plain(dir, "a.rcg", match);
  log_fixture::write_plain(dir, "exact.conf", "statistics_mode exact\n");
  const Coach_Run run = coach(dir, "--log a.rcg --team Home -o out --truth --no-page -file exact.conf");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string summary = log_fixture::read_file(dir + "/out/a/summary.json");
  EXPECT_TRUE(contains(summary, "\"statistics_mode\": \"exact\"")) << summary;
  const std::string truth = log_fixture::read_file(dir + "/out/a/truth.csv");
  const std::string report = log_fixture::read_file(dir + "/out/a/report.txt");
  // The same figure is checked from two sides: truth.csv holds the count taken as the truth, and
  // the report holds what the estimator found from the replayed views. Both must say one
  // successful pass for the left team.
  EXPECT_TRUE(contains(truth, ",counter,l,,,,,,,,passes_success,1")) << truth;
  EXPECT_TRUE(contains(report, "  Success_pass_count: 1\n")) << report;
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/a/events.csv"), "shot_goal,l,")) << run.err;
}

}  // namespace

namespace {

// The settings' problems scroll by once at the start; every match repeats
// them on its line, and the words of --log are none of them.
TEST_F(Log_Command, SettingsProblemsAreRepeatedForEachMatch) {
  log_fixture::write_plain(dir, "a.rcg", match);
  log_fixture::write_plain(dir, "b.rcg", match);
  // The value is misspelled on purpose. The command below has no -file, so the coach has to pick
  // up coach.conf from its working directory by itself.
  log_fixture::write_plain(dir, "coach.conf", "statistics_mode exakt\n");
  const Coach_Run run = coach(dir, "--log a.rcg b.rcg --team Home -o out --no-page --jobs 1");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* name : {"a", "b"}) {
    // The expected text runs from the log's full path to the newline, so the warning must stand on
    // a line of its own for each match and name that match.
    const std::string line = dir + "/" + name +
                             ".rcg: warning: coach.conf: illegal line : statistics_mode exakt (statistics_mode takes "
                             "classic or exact)\n";
    EXPECT_TRUE(contains(run.err, line)) << run.err;
  }
  EXPECT_FALSE(contains(run.err, "unknown word")) << run.err;
  // The illegal line chose nothing: a game log's own default holds.
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/out/a/summary.json"), "\"statistics_mode\": \"exact\""));

  // The counterpart: with a legal line in the same file, the word "warning" must not appear at
  // all. The results go to out2, apart from those of the first run.
  log_fixture::write_plain(dir, "coach.conf", "statistics_mode exact\n");
  const Coach_Run clean = coach(dir, "--log a.rcg --team Home -o out2 --no-page");
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_FALSE(contains(clean.err, "warning")) << clean.err;
}

// The match page comes from the coach itself: it is written with no other
// program to be found (an empty PATH), in both statistics modes, and left
// out with --no-page.
TEST_F(Log_Command, TheMatchPageNeedsNoOtherProgram) {
  log_fixture::write_plain(dir, "a.rcg", match);
  log_fixture::write_plain(dir, "exact.conf", "statistics_mode exact\n");
  // mode serves twice: it is the name given to -o, so the page is looked up under it, and the
  // value expected in the page's data-mode. One case sets the mode by option, the other by
  // settings file.
  struct Case {
    const char* args;
    const char* mode;
  } cases[] = {{"--log a.rcg --team Home -o classic --statistics-mode classic", "classic"},
               {"--log a.rcg --team Home -o exact -file exact.conf", "exact"}};
  for (const Case& c : cases) {
    // The changed PATH reaches only the coach, so the shell's own work is not affected.
    const Coach_Run run = coach(dir, c.args, "PATH=/nonexistent");
    EXPECT_EQ(run.status, 0) << c.args << ": " << run.err;
    EXPECT_FALSE(contains(run.err, "match page not written")) << run.err;
    const std::string page = log_fixture::read_file(dir + "/" + c.mode + "/a/match_report.html");
    EXPECT_TRUE(contains(page, "<span class=\"team-l\">Home</span> <span class=\"score\">1 : 0</span>")) << c.mode;
    EXPECT_TRUE(contains(page, std::string("data-mode=\"") + c.mode + "\"")) << c.mode;
    EXPECT_TRUE(contains(page, "<script type=\"application/json\" id=\"match-data\">{\"cycles\":")) << c.mode;
  }
  const Coach_Run none = coach(dir, "--log a.rcg --team Home -o none --no-page");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(log_fixture::read_file(dir + "/none/a/match_report.html"), "");
  // The events file shows that this run did write its results, so the missing page is due to
  // --no-page and not to a match that was never processed.
  EXPECT_TRUE(contains(log_fixture::read_file(dir + "/none/a/events.csv"), "Type,Side1"));
}

}  // namespace
