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
  // assign_types is off by default: no type change goes out.
  EXPECT_EQ(server.file("from_coach.txt").find("(change_player_type"), std::string::npos);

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

// With assign_types model the coach gives each of its eleven players a type
// of his own before the first kick-off, the server accepts every change, and
// the kick-off leaves them as they are: the server changes none of ours.
TEST(PracticeServerWithCoach, TypesChosenBeforeTheKickOff) {
  Server_Process server({"--fast", "--seed", "9", "--cycles", "600", "--record", "to_coach.txt", "--record-incoming",
                         "from_coach.txt"});
  ASSERT_TRUE(server.started());
  CoachProcess coach(
      conf_for(server.coach_port(), "team_name Kolvado\nassign_types model\nexport_stats on\n").c_str());
  coach.start();
  EXPECT_EQ(server.wait(120.0), 0) << server.stdout_text();
  EXPECT_EQ(coach.wait(60.0), 0) << coach.stdout_text() << coach.stderr_text();

  const std::string from = server.file("from_coach.txt");
  EXPECT_EQ(count_of(from, "\t(change_player_type "), 11) << from;
  // All before the kick-off: the coach answers each view's "(think)" with
  // "(done)", in order, and the first 200 views (--wait-views) are of cycle
  // 0 before the kick-off.
  size_t at = 0;
  for (int i = 0; i < 200; ++i) at = from.find("\t(done)", at + 1);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(from.find("\t(change_player_type ", at), std::string::npos);
  // The server's words to the coach: each change told, then its ok; the
  // other side's ten at the kick-off; none of ours.
  const std::string to = server.file("to_coach.txt");
  EXPECT_EQ(count_of(to, "(ok change_player_type "), 11);
  EXPECT_EQ(count_of(to, "(warning "), 0);
  EXPECT_EQ(count_of(to, "(error "), 0);
  EXPECT_EQ(count_of(to, "\t(change_player_type "), 11 + 10);

  const std::string err = coach.stderr_text();
  EXPECT_EQ(count_of(err, "coach: player types: player "), 11) << err;
  EXPECT_EQ(err.find("refused"), std::string::npos) << err;
  const std::string out = coach.stdout_text();
  EXPECT_NE(out.find("Player types (model rule): chosen"), std::string::npos) << out;
  const std::string json = coach.file_text("datacomp/our_types.json");
  EXPECT_NE(json.find("\"outcome\": \"chosen\""), std::string::npos) << json;
  EXPECT_EQ(count_of(json, "\"result\": \"ok\""), 11) << json;
  EXPECT_EQ(json.find("\"type\": -1"), std::string::npos) << json;
  // Our players' stamina as followed in every cycle: a row per player seen.
  const std::string stamina = coach.file_text("datacomp/stamina.csv");
  EXPECT_EQ(stamina.rfind("cycle,unum,stamina,recovery,capacity\n", 0), 0u) << stamina.substr(0, 200);
  EXPECT_GT(count_of(stamina, "\n"), 500 * 11);
  EXPECT_NE(stamina.find("\n300,11,"), std::string::npos);
  EXPECT_NE(out.find("Stamina estimates exported: ./datacomp/stamina.csv"), std::string::npos) << out;
}

}  // namespace
