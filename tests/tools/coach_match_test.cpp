// The real coach program against the practice server for a whole fast
// match: it must end by itself with status 0, leave its pass log, print
// its report and the closing lines, and every advice it sends must pass
// the server's CLang checks. The recorded match, replayed to a second
// coach, gives the same report and pass log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "practice_process.h"
#include "stand_in.h"

namespace {

// A pass-log line "CYCLE 1" or "CYCLE 0": true with the cycle in *cycle.
bool pass_line(const std::string& line, int* cycle) {
  const size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string::npos || blank + 2 != line.size()) return false;
  if (line.find_first_not_of("0123456789") != blank) return false;
  if (line[blank + 1] != '0' && line[blank + 1] != '1') return false;
  *cycle = std::stoi(line.substr(0, blank));
  return true;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PracticeServerWithCoach, WholeFastMatch) {
  Server_Process server({"--fast", "--seed", "5", "--record", "to_coach.txt", "--record-incoming", "from_coach.txt"});
  ASSERT_TRUE(server.started());
  CoachProcess coach(conf_for(server.coach_port(), "team_name Kolvado\n").c_str());
  coach.start();
  // A fast match takes seconds; the coach then ends after a second of silence.
  EXPECT_EQ(server.wait(120.0), 0) << server.stdout_text();
  const int status = coach.wait(60.0);
  EXPECT_EQ(status, 0) << coach.stdout_text() << coach.stderr_text();
  EXPECT_NE(server.stdout_text().find("time_over at cycle 6000"), std::string::npos) << server.stdout_text();

  const std::string out = coach.stdout_text();
  EXPECT_NE(out.find("server died!\nShutting down the Coach...\n"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, "  Pass count:"), 2) << out;
  EXPECT_EQ(count_of(out, "  Success_pass_count:"), 2);
  EXPECT_EQ(count_of(out, "  kickabled:"), 2);

  // The pass log: "CYCLE 1" or "CYCLE 0" lines, cycles within the match.
  const std::string log = coach.file_text("datacomp/coachlog");
  std::stringstream lines(log);
  std::string line;
  int passes = 0;
  while (std::getline(lines, line)) {
    int cycle = 0;
    ASSERT_TRUE(pass_line(line, &cycle)) << line;
    EXPECT_LE(cycle, 6000);
    ++passes;
  }
  EXPECT_GT(passes, 50);

  // Every say the coach sent was accepted: the coach prints each error
  // reply on its standard error.
  EXPECT_EQ(coach.stderr_text().find("(error"), std::string::npos) << coach.stderr_text();
  EXPECT_NE(server.file("from_coach.txt").find("(say "), std::string::npos);

  Server_Process replay({"--fast", "--replay", server.dir() + "/to_coach.txt"});
  ASSERT_TRUE(replay.started());
  CoachProcess second(conf_for(replay.coach_port(), "team_name Kolvado\n").c_str());
  second.start();
  EXPECT_EQ(replay.wait(60.0), 0) << replay.stdout_text();
  EXPECT_EQ(second.wait(60.0), 0);
  const std::string again = second.stdout_text();
  const size_t report = out.find("Logging SBE information...");
  ASSERT_NE(report, std::string::npos);
  EXPECT_EQ(again.substr(again.find("Logging SBE information...")), out.substr(report));
  EXPECT_EQ(second.file_text("datacomp/coachlog"), log);
}

}  // namespace
