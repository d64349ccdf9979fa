// coach --result: the one line a script reads of a game log (teams, score,
// last cycle, whether time_over came), from whole, compressed, cut and
// damaged logs, and the names that must still come out as one word.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "runner/result_line.h"

namespace {

using log_fixture::show_line;

const std::vector<log_fixture::Player> kPlayers = {{'l', 1, -10, 0}, {'r', 1, 10, 0}};

// Three shows; the score changes after the second; the match ends.
std::string whole_match() {
  return log_fixture::header() + "(playmode 0 before_kick_off)\n(team 1 Home Away-2 0 0)\n" +
         show_line(1, 0, 0, 0, 0, kPlayers) + "\n" + show_line(2, 1, 0, 0, 0, kPlayers) + "\n" +
         "(msg 2 1 \"(team_graphic_l (0 0) x)\")\n(team 2 Home Away-2 1 0)\n" + show_line(3, 2, 0, 0, 0, kPlayers) +
         "\n(playmode 3 time_over)\n";
}

struct Coach_Run {
  int status = -1;
  std::string out;
};

// The coach with these words, its standard output and exit status.
Coach_Run run_coach(const std::vector<std::string>& words) {
  Coach_Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    std::string binary = COACH_BINARY;
    argv.push_back(&binary[0]);
    std::vector<std::string> copy = words;
    for (std::string& w : copy) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ResultLine : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = log_fixture::temp_dir(); }
  void TearDown() override { log_fixture::remove_dir(dir_); }
  std::string dir_;
};

TEST_F(ResultLine, LogsWholeCutAndDamaged) {
  const std::string match = whole_match();
  const std::string before_end = match.substr(0, match.find("(playmode 3"));
  // Cut inside the third show: that line is left out, as --log leaves it.
  const std::string in_show = match.substr(0, match.find(show_line(3, 2, 0, 0, 0, kPlayers)) + 20);
  const std::string damaged_team = before_end + "(team 3 Home)\n" + show_line(4, 0, 0, 0, 0, kPlayers) + "\n";
  const std::string no_team = log_fixture::header() + show_line(7, 0, 0, 0, 0, kPlayers) + "\n";
  const std::string gz_whole = log_fixture::read_file(log_fixture::write_gzip(dir_, "tmp.gz", {match}));
  struct Case {
    const char* name;
    std::string file;  // written as is
    int status;
    const char* line;  // "" when no line is printed
  } cases[] = {
      {"whole.rcg", match, 0, "Home Away-2 1 0 3 1\n"},
      {"whole.rcg.gz", gz_whole, 0, "Home Away-2 1 0 3 1\n"},
      {"cut_gz.rcg.gz", gz_whole.substr(0, gz_whole.size() / 2), 0, nullptr},
      {"ended_early.rcg", before_end, 0, "Home Away-2 1 0 3 0\n"},
      {"cut_in_show.rcg", in_show, 0, "Home Away-2 1 0 2 0\n"},
      {"damaged.rcg", damaged_team, 1, "Home Away-2 1 0 3 0\n"},
      {"no_team.rcg", no_team, 0, "- - - - 7 0\n"},
      {"header_only.rcg", "ULG6\n", 0, "- - - - 0 0\n"},
      {"not_a_log.rcg", "hello\n", 1, ""},
      {"empty.rcg", "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = log_fixture::write_plain(dir_, c.name, c.file);
    const Coach_Run run = run_coach({"--result", path});
    EXPECT_EQ(run.status, c.status);
    if (c.line != nullptr) {
      EXPECT_EQ(run.out, c.line);
    } else {
      // Cut inside the compressed data: some prefix of the match, never
      // its end, and still one line of six words.
      EXPECT_EQ(run.out.back(), '\n');
      EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
      EXPECT_NE(run.out.substr(run.out.size() - 3), " 1\n");
    }
  }
  EXPECT_EQ(run_coach({"--result", dir_ + "/missing.rcg"}).status, 1);
}

TEST_F(ResultLine, CommandLineItDoesNotTake) {
  const std::string path = log_fixture::write_plain(dir_, "m.rcg", whole_match());
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--result"}, {"--result", path, path}, {"--result", path, "--log"}, {"--result", ""}}) {
    const Coach_Run run = run_coach(words);
    EXPECT_EQ(run.status, 2) << words.size();
    EXPECT_EQ(run.out, "");
  }
}

TEST(ResultName, NamesOutsideTheServersRuleStillOneWord) {
  const struct {
    const char* name;
    const char* word;
  } cases[] = {
      {"Home", "Home"},
      {"a-b_C9", "a-b_C9"},
      {"Fifteen_Letters", "Fifteen_Letters"},
      {"SixteenLetters16", "SixteenLetters1"},
      {"T\xc3\xa9\x61m", "T__am"},
      {"tab\there", "tab_here"},
      {"", "_"},
  };
  for (const auto& c : cases) EXPECT_EQ(runner::result_name(c.name), c.word) << c.name;
  // Through the whole line: a log of another origin with odd names.
  runner::Match_Result result;
  result.teams = true;
  result.names[0] = "Caf\xc3\xa9";
  result.names[1] = "A_very_long_team_name";
  result.score[0] = 10;
  result.last_cycle = 6000;
  result.time_over = true;
  EXPECT_EQ(runner::result_line(result), "Caf__ A_very_long_tea 10 0 6000 1");
}

}  // namespace
