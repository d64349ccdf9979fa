// The statistics export at unit level: the event table and the summary that
// the estimator's records give for scripted play fed as real server texts,
// and how the files are written (on, off, and when they cannot be).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sbe/export.h"
#include "json_value.h"
#include "passage.h"
#include "sbe_fixture.h"
#include "summary_check.h"

namespace {

// Runs the text report with stdout captured and returns what it printed. log_report() is not
// const, hence the cast; it is allowed because the estimator a scenario owns is not a const
// object. GoogleTest permits one stdout capture at a time, so do not call this between another
// CaptureStdout() and its GetCapturedStdout().
std::string report_of(const TSBE& sbe) {
  testing::internal::CaptureStdout();
  const_cast<TSBE&>(sbe).log_report(true);
  return testing::internal::GetCapturedStdout();
}

std::vector<int> ints_of(const Json& array) {
  std::vector<int> out;
  for (const Json& item : array.items) out.push_back(item.integer());
  return out;
}

// Builds the table in memory from the records as they stand now, so feed all the rows before
// calling it.
std::string table_of(const Sbe_Scenario& s) { return events_csv(collect_events(*s.sbe, s.info)); }

// A fresh empty folder, removed with what it holds.
class Temp_Folder {
 public:
  Temp_Folder() {
    // mkdtemp() replaces the six X in place, so the name must be a writable array and not a string
    // literal. On failure path stays empty; opendir("") then fails, entries() is empty and the
    // destructor removes nothing.
    char name[] = "/tmp/sbe_export_XXXXXX";
    path = mkdtemp(name) != nullptr ? name : "";
  }
  ~Temp_Folder() {
    // entries() returns a finished list, so the folder is not being read while its contents are
    // deleted.
    for (const std::string& name : entries()) {
      const std::string full = path + "/" + name;
      // rmdir() fails on a plain file, which then goes to std::remove(). The cleanup goes one
      // level deep: a subfolder has to be empty, or it and the temporary folder stay behind.
      if (rmdir(full.c_str()) != 0) std::remove(full.c_str());
    }
    rmdir(path.c_str());
  }
  // Names come in the order readdir() gives, which is not sorted. Names starting with a dot are
  // listed too, except "." and "..", so a hidden leftover would change the size the tests check.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
  }
  std::string path;
};

TEST(EventTable, ThePassageGivesExactlyItsRows) {
  Sbe_Scenario s;
  s.feed(passage());
  EXPECT_EQ(table_of(s), passage_events_csv());
  // The pass log of the same passage: the same kick-off cycles.
  EXPECT_EQ(s.pass_log(), "10 1\n16 0\n25 1\n");
}

// What the coach writes for the passage, kept as files: a change of either
// layout shows here as a change of a stored file.
TEST(EventTable, ThePassageExportIsTheStoredOne) {
  Sbe_Scenario s;
  s.feed(passage());
  const std::vector<Export_Event> events = collect_events(*s.sbe, s.info);
  // COACH_SOURCE_DIR comes from the build, so the stored files are found whatever folder the test
  // runs in.
  const std::string folder = std::string(COACH_SOURCE_DIR) + "/tests/sbe_export/data/passage/";
  EXPECT_EQ(events_csv(events), read_file(folder + "events.csv"));
  EXPECT_EQ(summary_json(*s.sbe, s.config, s.info, static_cast<int>(events.size())),
            read_file(folder + "summary.json"));
}

// Positions are absolute, so on the right our passes carry "r" and theirs "l". Time1 is the last
// row before the ball moves off: 10, not 11. Cells count from 1 along rows of nine, each 12 by 5,
// from the corner (-52.5, -34). For (0, 0) that is 52.5 / 12, column 5, and 34 / 5, row 7, giving
// 6 * 9 + 5 = 59; (10, 20) lies in column 6, row 11, giving 96.
TEST(EventTable, SidesFollowTheFieldSideOfEachTeam) {
  // We play on the right: our 4 passes to our 9, then their 5 to their 7.
  const std::vector<View_Row> rows = {
      {10, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f)}},
      {11, nullptr, -1.5f, 0, -1.5f, 0, {O(4, 0, 0.5f)}},
      {12, nullptr, -2.91f, 0, -1.41f, 0, {O(9, -2.91f, 0.5f)}},
      {13, nullptr, -2.91f, 0, 0, 0, {O(9, -2.91f, 0.5f)}},
      {20, nullptr, 10, 20, 0, 0, {T(5, 10, 20.5f)}},
      {21, nullptr, 11.5f, 20, 1.5f, 0, {T(5, 10, 20.5f)}},
      {22, nullptr, 12.91f, 20, 1.41f, 0, {T(7, 12.91f, 20.5f)}},
  };
  Sbe_Scenario s(side_right);
  s.feed(rows);
  EXPECT_EQ(table_of(s),
            "Type,Side1,Unum1,Time1,Mode1,X1,Y1,Side2,Unum2,Time2,X2,Y2,Success,Cell1,Cell2\n"
            "pass,r,4,10,play_on,0.00,0.00,r,9,12,-2.91,0.00,1,59,59\n"
            "pass,l,5,20,play_on,10.00,20.00,l,7,22,12.91,20.00,1,96,96\n");
}

// Our 10 shoots from (40, 0) in cycle 40; the row of cycle 42 ends the shot.
struct Shot_Case {
  const char* name;
  std::vector<View_Row> end;
  // Side2 and Unum2 are filled when a player ended the move, as the goalie or their 3 does here,
  // and Success is 1 for the goal alone. An open shot has no end, so its end point, Time2 and
  // Cell2 stay empty. The goal kick at (47, -9.16) lies in column 9, row 5: 4 * 9 + 9 = 45.
  const char* row;  // the one row of the table
};

TEST(EventTable, EachShotOutcomeHasItsType) {
  const Shot_Case cases[] = {
      {"goal", {{42, "goal_l_1", 52.6f, 0, 0, 0, {}}}, "shot_goal,l,10,40,play_on,40.00,0.00,,,42,52.60,0.00,1,62,63"},
      {"missed: goal kick", {{44, "goal_kick_r", 47, -9.16f, 0, 0, {}}},
       "shot_missed,l,10,40,play_on,40.00,0.00,,,44,47.00,-9.16,0,62,45"},
      {"offside", {{42, "offside_l", 44.85f, 0, 2.35f, 0, {}}},
       "shot_offside,l,10,40,play_on,40.00,0.00,,,42,44.85,0.00,0,62,63"},
      {"their goalie has it", {{42, nullptr, 44.85f, 0, 0, 0, {TG(1, 45, 0.5f)}}},
       "shot_caught,l,10,40,play_on,40.00,0.00,r,1,42,44.85,0.00,0,62,63"},
      {"never resolved", {{42, nullptr, 44.85f, 0, 2.35f, 0, {}}}, "shot_open,l,10,40,play_on,40.00,0.00,,,,,,0,62,"},
      {"their 3 stops it: a pass of our 10 to their 3", {{42, nullptr, 44.85f, 0, 0, 0, {T(3, 44.85f, 0.5f)}}},
       "pass,l,10,40,play_on,40.00,0.00,r,3,42,44.85,0.00,0,62,63"},
  };
  for (const Shot_Case& c : cases) {
    Sbe_Scenario s;
    // The ball is at rest in cycle 40 and seen moving in 41, so the shot is dated 40 and starts at
    // (40, 0). The end rows that leave the ball alone give it speed 2.35, which is 2.5 * 0.94.
    s.feed({{40, "play_on", 40, 0, 0, 0, {O(10, 40, 0.5f)}}, {41, nullptr, 42.5f, 0, 2.5f, 0, {O(10, 40, 0.5f)}}});
    // The end row must meet a pending shot, otherwise the table would show some other event than
    // the case is about.
    ASSERT_TRUE(s.sbe->shoot_pending) << c.name;
    s.feed(c.end);
    EXPECT_EQ(table_of(s), std::string(kEventsHeader) + "\n" + c.row + "\n") << c.name;
  }
}

// One definition of a team's pass count: the report's counter is the number
// of the team's pass rows, and its completed passes those with success 1;
// a shot played on by a field player is a pass row of the shooter's team,
// and one back at the shooter a dribble row.
TEST(EventTable, PassCountersAreTheRowsOfEachTeam) {
  Sbe_Scenario s;
  s.feed({// Our 10 shoots; their 3 stops the ball and plays it on.
          {40, "play_on", 40, 0, 0, 0, {O(10, 40, 0.5f)}},
          {41, nullptr, 42.5f, 0, 2.5f, 0, {O(10, 40, 0.5f)}},
          {42, nullptr, 44.85f, 0, 0, 0, {T(3, 44.85f, 0.5f)}},
          {43, nullptr, 43.85f, 0, -1, 0, {T(3, 44.85f, 0.5f)}},
          // The ball reaches their 5, who shoots along the goal line and
          // plays the ball again himself.
          {44, nullptr, 42.91f, 0, -0.94f, 0, {T(5, 42.9f, 0.5f)}},
          {50, nullptr, -51, 24.5f, 0, 0, {T(5, -51, 25)}},
          {51, nullptr, -51.05f, 23.5f, -0.05f, -1.0f, {T(5, -51, 25)}},
          {52, nullptr, -51.1f, 22.56f, -0.047f, -0.94f, {T(5, -51, 22.8f)}},
          {53, nullptr, -51.15f, 21.56f, -0.05f, -1.0f, {T(5, -51, 22.2f)}}});
  const std::vector<Export_Event> events = collect_events(*s.sbe, s.info);
  int rows[2] = {0, 0}, completed[2] = {0, 0}, dribbles[2] = {0, 0};
  for (const Export_Event& e : events) {
    const int team = e.side1 == s.info.side ? 0 : 1;
    if (std::string(e.type) == "pass") {
      ++rows[team];
      if (e.success) ++completed[team];
      EXPECT_FALSE(e.has_second && e.side2 == e.side1 && e.unum2 == e.unum1) << "a completed pass to himself";
    }
    if (std::string(e.type) == "dribble") ++dribbles[team];
  }
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(rows[1], 1);
  EXPECT_EQ(dribbles[1], 1);
  const Team_Info* stats[2] = {&s.sbe->our_stats, &s.sbe->their_stats};
  for (int team = 0; team < 2; ++team) {
    EXPECT_EQ(stats[team]->pass_count(), rows[team]) << team;
    EXPECT_EQ(stats[team]->success_pass_count(), completed[team]) << team;
    EXPECT_EQ(stats[team]->dribble_count(), dribbles[team]) << team;
  }
}

TEST(Summary, ParsesAndMatchesTheReport) {
  Sbe_Scenario s;
  s.feed(passage());
  const Json summary = parse_json(summary_json(*s.sbe, s.config, s.info, 10));
  expect_summary_matches_report(summary, report_of(*s.sbe));

  EXPECT_EQ(summary["format"].text, "kolvado-coach-statistics");
  EXPECT_EQ(summary["version"].integer(), 1);
  EXPECT_EQ(summary["cycles"].integer(), 61);
  EXPECT_EQ(summary["events"].integer(), 10);
  EXPECT_EQ(summary["score"]["l"].integer(), 1);
  EXPECT_EQ(summary["score"]["r"].integer(), 0);
  EXPECT_EQ(summary["grid"]["cell_width"].integer(), 12);
  EXPECT_EQ(summary["grid"]["cell_height"].integer(), 5);
  EXPECT_EQ(summary["grid"]["columns"].integer(), 9);
  EXPECT_EQ(summary["grid"]["rows"].integer(), 14);
  EXPECT_EQ(summary["pitch"]["length"].value, 105.0);
  EXPECT_EQ(summary["pitch"]["width"].value, 68.0);

  const Json& ours = summary["teams"]["ours"];
  const Json& theirs = summary["teams"]["theirs"];
  EXPECT_EQ(ours["name"].text, "Kolvado");
  EXPECT_EQ(ours["side"].text, "l");
  EXPECT_EQ(ours["score"].integer(), 1);
  EXPECT_EQ(theirs["name"].text, "Opponent");
  EXPECT_EQ(theirs["side"].text, "r");
  EXPECT_EQ(theirs["score"].integer(), 0);
  // The counters the passage makes, by hand.
  struct Counter {
    const char* key;
    int ours, theirs;
  };
  const Counter counters[] = {
      {"pass_count", 3, 3}, {"success_pass_count", 2, 2}, {"caught_shoot_count", 0, 1},
      {"goaled_shoot_count", 1, 0}, {"dribble_count", 1, 0},
  };
  for (const Counter& c : counters) {
    EXPECT_EQ(ours["counters"][c.key].integer(), c.ours) << c.key;
    EXPECT_EQ(theirs["counters"][c.key].integer(), c.theirs) << c.key;
  }
  // Per player: uniform 1..11 with the five counts.
  struct Player {
    bool ours;
    int unum, sent, success, received, shoots, dribbles;
  };
  const Player players[] = {
      {true, 4, 1, 1, 0, 0, 0},  {true, 9, 1, 0, 1, 0, 1},  {true, 1, 1, 1, 0, 0, 0},  {true, 8, 1, 0, 0, 0, 0},
      {true, 10, 0, 0, 0, 1, 0}, {true, 5, 0, 0, 1, 0, 0},  {false, 2, 1, 1, 0, 0, 0}, {false, 6, 0, 0, 1, 1, 0},
      {false, 9, 1, 1, 0, 0, 0}, {false, 7, 1, 0, 1, 0, 0},
  };
  ASSERT_EQ(ours["players"].items.size(), 11u);
  ASSERT_EQ(theirs["players"].items.size(), 11u);
  for (const Player& p : players) {
    const Json& entry = (p.ours ? ours : theirs)["players"][static_cast<size_t>(p.unum - 1)];
    EXPECT_EQ(entry["unum"].integer(), p.unum);
    EXPECT_EQ(entry["sent_passes"].integer(), p.sent) << p.unum;
    EXPECT_EQ(entry["success_passes"].integer(), p.success) << p.unum;
    EXPECT_EQ(entry["received_passes"].integer(), p.received) << p.unum;
    EXPECT_EQ(entry["shoots"].integer(), p.shoots) << p.unum;
    EXPECT_EQ(entry["dribbles"].integer(), p.dribbles) << p.unum;
  }
}

TEST(Summary, NothingSeenGivesZerosNullFiguresAndAnEmptyTable) {
  // The constructor already feeds the init reply, so the side is known here although no view has
  // arrived.
  Sbe_Scenario s(side_right);
  const Json summary = parse_json(summary_json(*s.sbe, s.config, s.info, 0));
  expect_summary_matches_report(summary, report_of(*s.sbe));
  for (const char* team : {"ours", "theirs"}) {
    for (const char* key : {"percent_success_pass", "percent_dribble", "percent_kickable_detection",
                            "average_cycles_hold_ball"})
      EXPECT_EQ(summary["teams"][team]["figures"][key].kind, Json::null_value) << team << key;
    // A counter with nothing counted is a plain 0, while a figure is null, which keeps "no data"
    // apart from a real 0 percent.
    EXPECT_EQ(summary["teams"][team]["counters"]["pass_count"].integer(), 0);
  }
  // No view named a team yet: ours is the configured name, theirs empty.
  EXPECT_EQ(summary["teams"]["ours"]["name"].text, "Kolvado");
  EXPECT_EQ(summary["teams"]["ours"]["side"].text, "r");
  EXPECT_EQ(summary["teams"]["theirs"]["name"].text, "");
  EXPECT_EQ(summary["teams"]["theirs"]["side"].text, "l");
  EXPECT_EQ(table_of(s), std::string(kEventsHeader) + "\n");
}

// The players' types: none without a game log or the run's own; from a log
// every type a player showed ("type" only when he showed one alone); the
// run's own types before the log's. The keys come after the other keys.
TEST(Summary, PlayerTypesFromTheLogOrTheRun) {
  Sbe_Scenario s(side_right);  // ours on the right: [1] in the log's arrays
  Statistics_View view = statistics_view(*s.sbe);
  const Json none = parse_json(summary_json(view, s.config, s.info, 0));
  EXPECT_FALSE(none["teams"]["ours"]["players"][0].has("types"));
  EXPECT_FALSE(none["teams"]["ours"]["players"][0].has("type"));

  figures::Log_Counts log;
  log.present = true;
  log.types[1][0] = 1u << 4;                  // our No. 1: type 4
  log.types[1][6] = (1u << 2) | (1u << 17);   // our No. 7: changed between 2 and 17
  log.types[0][10] = 1u << 0;                 // their No. 11: the default type
  view.log = &log;
  const std::string text = summary_json(view, s.config, s.info, 0);
  const Json summary = parse_json(text);
  const Json& ours = summary["teams"]["ours"]["players"];
  const Json& theirs = summary["teams"]["theirs"]["players"];
  EXPECT_EQ(ours[0]["type"].integer(), 4);
  EXPECT_EQ(ints_of(ours[0]["types"]), std::vector<int>({4}));
  EXPECT_TRUE(ours[6].has("type"));
  EXPECT_EQ(ours[6]["type"].kind, Json::null_value);
  EXPECT_EQ(ints_of(ours[6]["types"]), std::vector<int>({2, 17}));
  EXPECT_EQ(ours[1]["type"].kind, Json::null_value);
  EXPECT_TRUE(ours[1]["types"].items.empty());
  EXPECT_EQ(theirs[10]["type"].integer(), 0);
  // After the statistics' own keys, before the log's counts.
  const size_t at = text.find("\"type\": 4");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(text.rfind("\"received_passes\"", at), at);
  EXPECT_GT(text.find("\"tackles\"", at), at);

  // The run's own types (live) stand for the log's.
  Player_Types live;
  live.present = true;
  live.played[1][0] = 1ull << 9;
  view.types = &live;
  const Json own = parse_json(summary_json(view, s.config, s.info, 0));
  EXPECT_EQ(own["teams"]["ours"]["players"][0]["type"].integer(), 9);
  EXPECT_TRUE(own["teams"]["ours"]["players"][6]["types"].items.empty());
}

TEST(Summary, AnyTeamNameGivesValidJson) {
  Sbe_Scenario s;
  const std::string name = "A\"b\\c\x01\td\xe9/";
  std::snprintf(s.info.their_team_name, sizeof s.info.their_team_name, "%s", name.c_str());
  const Json summary = parse_json(summary_json(*s.sbe, s.config, s.info, 0));
  EXPECT_EQ(summary["teams"]["theirs"]["name"].text, "A\"b\\c\x01\td\xef\xbf\xbd/");  // no UTF-8: U+FFFD
  // A UTF-8 name comes back as it is, each character one escape.
  const std::string utf8 = "\xc3\x89quipe \xe6\x97\xa5\xf0\x9f\x98\x80";
  std::snprintf(s.info.their_team_name, sizeof s.info.their_team_name, "%s", utf8.c_str());
  const std::string text = summary_json(*s.sbe, s.config, s.info, 0);
  EXPECT_NE(text.find("\"\\u00c9quipe \\u65e5\\ud83d\\ude00\""), std::string::npos) << text;
  EXPECT_EQ(parse_json(text)["teams"]["ours"]["name"].text, "Kolvado");
}

TEST(Files, ExportOffWritesNothingAndSaysNothing) {
  Temp_Folder folder;
  Sbe_Scenario s;
  s.feed(passage());
  // Set explicitly so that the test does not depend on the default of the setting.
  s.config.export_stats = false;
  testing::internal::CaptureStdout();
  // With the export off the result is still true: false is kept for files that were asked for and
  // could not be written.
  EXPECT_TRUE(export_statistics(*s.sbe, &s.config, s.info, folder.path.c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(folder.entries().empty());
}

TEST(Files, ExportOnWritesBothFilesAndOneLine) {
  Temp_Folder folder;
  Sbe_Scenario s;
  s.feed(passage());
  s.config.export_stats = true;
  // Capturing starts after the passage has been fed, so the text compared is that of the export
  // alone.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(export_statistics(*s.sbe, &s.config, s.info, folder.path.c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Statistics exported: " + folder.path + "/events.csv (10 events), " +
                                                        folder.path + "/summary.json\n");
  EXPECT_EQ(read_file(folder.path + "/events.csv"), passage_events_csv());
  const Json summary = parse_json(read_file(folder.path + "/summary.json"));
  EXPECT_EQ(summary["events"].integer(), 10);
  EXPECT_EQ(folder.entries().size(), 2u);  // no temporary file left
}

TEST(Files, AFileThatCannotBeWrittenIsReportedAndTheOtherIsStillWritten) {
  Sbe_Scenario s;
  s.feed(passage());
  s.config.export_stats = true;
  {
    // No such folder: both fail, in one line.
    testing::internal::CaptureStdout();
    // A failure on the first file does not stop the attempt on the second, so both reasons appear,
    // joined by a semicolon.
    EXPECT_FALSE(export_statistics(*s.sbe, &s.config, s.info, "/nonexistent-folder-of-the-export-test"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Statistics export failed: cannot write /nonexistent-folder-of-the-export-test/events.csv: No such file "
              "or directory; cannot write /nonexistent-folder-of-the-export-test/summary.json: No such file or "
              "directory\n");
  }
  {
    // events.csv is taken by a folder: the summary is still written.
    Temp_Folder folder;
    // A folder in the place of the file blocks the write even for root, which a read-only
    // permission would not.
    ASSERT_EQ(mkdir((folder.path + "/events.csv").c_str(), 0700), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(export_statistics(*s.sbe, &s.config, s.info, folder.path.c_str()));
    const std::string out = testing::internal::GetCapturedStdout();
    // The line names the outcome of each file, so a reader can tell that the summary on disk is
    // new although the call returned false.
    EXPECT_EQ(out, "Statistics export failed: cannot write " + folder.path + "/events.csv: Is a directory; " +
                       folder.path + "/summary.json written\n");
    parse_json(read_file(folder.path + "/summary.json"));
    EXPECT_EQ(folder.entries().size(), 2u);  // the folder and summary.json, no temporary file
  }
}

TEST(Files, AnOldFileIsReplacedWhole) {
  Temp_Folder folder;
  const std::string path = folder.path + "/events.csv";
  std::string error;
  ASSERT_TRUE(write_whole_file(path, std::string(100000, 'x'), &error)) << error;
  // The second text is far shorter than the first: if the old content were overwritten in place
  // without being cut, 99994 of the 100000 x would still follow it.
  ASSERT_TRUE(write_whole_file(path, "short\n", &error)) << error;
  EXPECT_EQ(read_file(path), "short\n");
}

}  // namespace
