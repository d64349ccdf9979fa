// The statistics export in the real coach program: the stand-in server plays
// the scripted passage and falls silent; with export_stats on the coach
// leaves events.csv and summary.json in ./datacomp, with it off nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "json_value.h"
#include "passage.h"
#include "stand_in.h"
#include "summary_check.h"

namespace {

// Runs the coach on the passage with the extra coach.conf lines; returns
// after it has ended by itself with the status expected.
void play_passage(CoachProcess* coach, StandInServer* server, int expected_status = 0) {
  coach->start();
  ASSERT_TRUE(server->await_init(nullptr, "(init l ok)"));
  ASSERT_TRUE(server->receive_until("(eye on)", nullptr, 5.0));
  for (const View_Row& row : passage()) {
    if (row.referee != nullptr) server->send(view_builder::referee(row.cycle, row.referee));
    server->send(view_builder::global_view(row));
    usleep(5000);
  }
  EXPECT_EQ(expected_status, coach->wait(15.0));
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(ExportEndToEnd, TheCoachWritesBothFilesAfterTheReport) {
  StandInServer server;
  const std::string conf = conf_for(server.port(), "statistics_mode classic\nexport_stats on\n");
  CoachProcess coach(conf.c_str());
  play_passage(&coach, &server);

  EXPECT_EQ(coach.file_text("datacomp/events.csv"), passage_events_csv());
  const Json summary = parse_json(coach.file_text("datacomp/summary.json"));
  const std::string out = coach.stdout_text();
  const size_t report = out.find("Logging SBE information...\n");
  ASSERT_NE(report, std::string::npos) << out;
  expect_summary_matches_report(summary, out.substr(report));
  EXPECT_EQ(summary["cycles"].integer(), 61);
  EXPECT_EQ(summary["score"]["l"].integer(), 1);
  EXPECT_EQ(summary["teams"]["ours"]["name"].text, "Kolvado");
  EXPECT_EQ(summary["teams"]["theirs"]["name"].text, "Opponent");

  // After the report's 28 lines, before the closing lines.
  const std::string tail =
      "Statistics exported: ./datacomp/events.csv (10 events), ./datacomp/summary.json\n"
      "Match page written: ./datacomp/match_report.html\n"
      "server died!\nShutting down the Coach...\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  EXPECT_LT(report, out.size() - tail.size());
  // The pass log is written as before.
  EXPECT_EQ(coach.file_text("datacomp/coachlog"), "10 1\n16 0\n25 1\n");
  // The match page beside the export, from the same records.
  const std::string page = coach.file_text("datacomp/match_report.html");
  EXPECT_NE(page.find("<span class=\"team-l\">Kolvado</span> <span class=\"score\">1 : 0</span>"), std::string::npos);
  EXPECT_NE(page.find("<tr data-figure=\"passes\"><th>Passes"), std::string::npos);
}

TEST(ExportEndToEnd, OffByDefaultNothingIsWritten) {
  StandInServer server;
  const std::string conf = conf_for(server.port(), "statistics_mode classic\n");
  CoachProcess coach(conf.c_str());
  play_passage(&coach, &server);
  EXPECT_FALSE(exists(coach.dir() + "/datacomp/events.csv"));
  EXPECT_FALSE(exists(coach.dir() + "/datacomp/summary.json"));
  const std::string out = coach.stdout_text();
  EXPECT_EQ(out.find("Statistics export"), std::string::npos) << out;
  EXPECT_NE(out.find("Logging SBE information...\n"), std::string::npos) << out;
}

// The files asked for are missing: the run ends as usual, but fails.
TEST(ExportEndToEnd, WithoutTheFolderOneLineSaysSoAndTheRunFails) {
  StandInServer server;
  const std::string conf = conf_for(server.port(), "statistics_mode classic\nexport_stats on\n");
  CoachProcess coach(conf.c_str(), false);
  play_passage(&coach, &server, 1);
  EXPECT_EQ(coach.stderr_text(),
            "coach: cannot write ./datacomp/events.csv: No such file or directory\n"
            "coach: cannot write ./datacomp/summary.json: No such file or directory\n");
  const std::string out = coach.stdout_text();
  const std::string tail =
      "Statistics export failed: cannot write ./datacomp/events.csv: No such file or directory; cannot write "
      "./datacomp/summary.json: No such file or directory\n"
      "server died!\nShutting down the Coach...\n";
  ASSERT_GE(out.size(), tail.size()) << out;
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
  EXPECT_NE(out.find("Logging SBE information...\n"), std::string::npos) << out;
  EXPECT_FALSE(exists(coach.dir() + "/datacomp"));
}

}  // namespace
