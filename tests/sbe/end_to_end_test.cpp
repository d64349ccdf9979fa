// The statistics in the real coach program: the stand-in server plays a short
// scripted passage, falls silent, and the coach leaves the pass log in
// ./datacomp/coachlog and prints the report before its closing lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sbe_fixture.h"

namespace {

// Our 4 passes to 9 (log 1), 9 passes and their 2 intercepts (log 0), their
// 2 passes to their 6, then a pass of their 6 reaches players of both teams
// (withdrawn, log 0).
const std::vector<View_Row> kPassage = {
    {10, "play_on", 0, 0, 0, 0, {OG(1, -50, 0), O(4, 0, 0.5f), TG(1, 50, 0)}},
    {11, nullptr, 1, 0, 1, 0, {OG(1, -50, 0), O(4, 0, 0.5f), TG(1, 50, 0)}},
    {12, nullptr, 1.94f, 0, 0.94f, 0, {OG(1, -50, 0), O(9, 2.5f, 0), TG(1, 50, 0)}},
    {13, nullptr, 1.94f, 0, 0, 0, {O(9, 1.94f, 0.5f)}},
    {14, nullptr, 1.94f, 1, 0, 1, {O(9, 1.94f, -0.5f)}},
    {15, nullptr, 1.94f, 1.94f, 0, 0.94f, {T(2, 1.94f, 2.4f)}},
    {16, nullptr, 1.94f, 1.94f, 0, 0, {T(2, 1.94f, 2.4f)}},
    {17, nullptr, 0.94f, 1.94f, -1, 0, {T(2, 1.94f, 2.4f)}},
    {18, nullptr, 0, 1.94f, -0.94f, 0, {T(6, -0.5f, 1.94f)}},
    {19, nullptr, 0, 1.94f, 0, 0, {T(6, -0.5f, 1.94f)}},
    {20, nullptr, 0, 0.94f, 0, -1, {T(6, -0.5f, 1.94f)}},
    {21, nullptr, 0, 0, 0, -0.94f, {O(7, 0.5f, 0), T(8, -0.5f, 0)}},
};

// The report the estimator gives for the passage, computed in this process.
std::string expected_report() {
  Sbe_Scenario s(side_left, false);
  s.feed(kPassage);
  testing::internal::CaptureStdout();
  s.sbe->log_report(true);
  return testing::internal::GetCapturedStdout();
}

// Starts the coach, answers its init and plays the passage to it.
void play_passage(StandInServer& server, CoachProcess& coach) {
  coach.start();
  ASSERT_TRUE(server.await_init(nullptr, "(init l ok)"));
  ASSERT_TRUE(server.receive_until("(eye on)", nullptr, 5.0));
  for (const View_Row& row : kPassage) {
    if (row.referee != nullptr) server.send(view_builder::referee(row.cycle, row.referee));
    server.send(view_builder::global_view(row));
    usleep(5000);
  }
}

TEST(EndToEnd, PassLogAndReportOfAScriptedPassage) {
  StandInServer server;
  const std::string conf = conf_for(server.port(), "statistics_mode classic\n");
  CoachProcess coach(conf.c_str());
  ASSERT_NO_FATAL_FAILURE(play_passage(server, coach));
  EXPECT_EQ(0, coach.wait(15.0));

  EXPECT_EQ(coach.file_text("datacomp/coachlog"), "10 1\n13 0\n19 0\n");

  const std::string report = expected_report();
  EXPECT_NE(report.find("  Pass count: 2\n"), std::string::npos) << report;  // ours: two finished passes
  const std::string out = coach.stdout_text();
  const size_t at = out.find("Logging SBE information...\n");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.substr(at), report + "server died!\nShutting down the Coach...\n");
}

TEST(EndToEnd, WithoutTheDatacompFolderTheCoachSaysSoAndRunsOn) {
  StandInServer server;
  const std::string conf = conf_for(server.port(), "statistics_mode classic\n");
  CoachProcess coach(conf.c_str(), false);
  ASSERT_NO_FATAL_FAILURE(play_passage(server, coach));
  EXPECT_EQ(0, coach.wait(15.0));
  const std::string out = coach.stdout_text();
  EXPECT_NE(out.find("pass log disabled: cannot open ./datacomp/coachlog: No such file or directory\n"),
            std::string::npos)
      << out;
  const size_t at = out.find("Logging SBE information...\n");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.substr(at), expected_report() + "server died!\nShutting down the Coach...\n");
}

}  // namespace
