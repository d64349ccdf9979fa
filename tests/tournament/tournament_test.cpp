// The tournament index from rows of matches: the figures' text form, the
// two tables (CSV quoting, a team's record over its matches) and the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/escape.h"
#include "tournament/tournament.h"

namespace {

using tournament::Match_Row;
using tournament::Team_Figures;

Team_Figures team(const std::string& name, int goals, int passes, int completed, int possession) {
  Team_Figures t;
  t.name = name;
  t.goals = goals;
  t.passes = passes;
  t.passes_completed = completed;
  t.possession_cycles = possession;
  return t;
}

Match_Row match(const std::string& folder, Team_Figures left, Team_Figures right) {
  Match_Row row;
  row.file = "/logs/" + folder + ".rcg";
  row.folder = folder;
  row.mode = "exact";
  row.cycles = 6000;
  row.teams[0] = left;
  row.teams[1] = right;
  return row;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

TEST(Tournament, FiguresGoThroughTheirTextFormWhole) {
  Match_Row row = match("m", team("A b\tc", 2, 100, 80, 3000), team("B", 1, 90, 60, 2500));
  row.teams[0].interceptions = 7;
  row.teams[0].shots = 6;
  row.teams[0].shots_goal = 2;
  row.teams[0].shots_missed = 1;
  row.teams[0].shots_caught = 1;
  row.teams[0].shots_offside = 1;
  row.teams[0].shots_open = 1;
  row.teams[1].dribbles = 12;
  const std::string line = tournament::encode_figures(row);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  Match_Row back;
  ASSERT_TRUE(tournament::decode_figures(line, &back));
  EXPECT_EQ(back.mode, "exact");
  EXPECT_EQ(back.cycles, 6000);
  EXPECT_EQ(back.teams[0].name, "A b c");  // a tab would have split it
  EXPECT_EQ(tournament::index_csv({back}), tournament::index_csv({[&] {
              Match_Row r = row;
              r.teams[0].name = "A b c";
              r.file = back.file;
              r.folder = back.folder;
              return r;
            }()}));
  for (const std::string& bad : {std::string(), std::string("exact\t6000"), line + "\t1", line.substr(0, line.size() - 1) + "x"})
    EXPECT_FALSE(tournament::decode_figures(bad, &back)) << bad;
}

TEST(Tournament, TheMatchTableOneRowEachAFailedOneWithItsError) {
  Match_Row failed;
  failed.file = "/logs/bad, \"worse\".rcg";
  failed.folder = "bad, \"worse\"";
  failed.error = "line 12: malformed show: player numbers";
  const std::vector<std::string> table =
      lines(tournament::index_csv({match("m", team("Home", 2, 100, 80, 3000), team("Away", 1, 90, 60, 1000)), failed}));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].rfind("file,folder,error,mode,cycles,left,right,left_goals,right_goals,left_passes,"
                           "left_passes_completed,left_completion,left_interceptions,left_shots,",
                           0),
            0u);
  EXPECT_EQ(table[1], "/logs/m.rcg,m,,exact,6000,Home,Away,2,1,100,80,80.0,0,0,0,0,0,0,0,0,75.0,90,60,66.7,0,0,0,0,0,0,0,0,"
                      "25.0,1,");
  EXPECT_EQ(table[2], "\"/logs/bad, \"\"worse\"\".rcg\",\"bad, \"\"worse\"\"\",line 12: malformed show: player numbers" +
                          std::string(32, ','));
}

TEST(Tournament, TheTeamTableSumsEachTeamsMatches) {
  const std::vector<Match_Row> rows = {
      match("1", team("Home", 2, 100, 80, 3000), team("Away", 1, 50, 25, 1000)),
      match("2", team("Away", 0, 50, 45, 2000), team("Home", 0, 100, 40, 2000)),
      match("3", team("Third", 3, 10, 5, 100), team("Home", 1, 0, 0, 0)),
  };
  Match_Row failed;
  failed.error = "damaged compressed data";
  std::vector<Match_Row> with_failed = rows;
  with_failed.push_back(failed);
  const std::vector<std::string> table = lines(tournament::teams_csv(with_failed));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0],
            "team,played,wins,draws,losses,goals_for,goals_against,passes,passes_completed,completion,interceptions,"
            "shots,shots_goal,shots_missed,shots_caught,shots_offside,shots_other,dribbles,possession,possession_mean,incomplete");
  // Away: a loss, a draw; 70 of 100 passes; 3000 of 8000 cycles.
  EXPECT_EQ(table[1], "Away,2,0,1,1,1,2,100,70,70.0,0,0,0,0,0,0,0,0,37.5,37.5,0");
  // Home: a win, a draw, a loss; 120 of 200 passes; 5000 of 8100 cycles.
  EXPECT_EQ(table[2], "Home,3,1,1,1,3,4,200,120,60.0,0,0,0,0,0,0,0,0,61.7,41.7,0");
  EXPECT_EQ(table[3], "Third,1,1,0,0,3,1,10,5,50.0,0,0,0,0,0,0,0,0,100.0,100.0,0");
}

TEST(Tournament, ThePageLinksEachMatchAndEscapesWhatItShows) {
  Match_Row read = match("a&b <1>", team("<script>", 1, 1, 1, 1), team("Away", 0, 0, 0, 0));
  read.page = true;
  Match_Row failed;
  failed.file = "/logs/c.rcg";
  failed.folder = "c";
  failed.error = "cannot write /out/c/truth.csv: No space left on device";
  const std::string page = tournament::index_html({read, failed});
  EXPECT_NE(page.find("<a href=\"a%26b%20%3C1%3E/match_report.html\">a&amp;b &lt;1&gt;</a>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<a href=\"c/\">c</a>"), std::string::npos);
  EXPECT_EQ(page.find("<script>\n") , page.rfind("<script>\n")) << "one script: the sorting";
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"failed\"><td>/logs/c.rcg</td>"), std::string::npos);
  EXPECT_NE(page.find("cannot write /out/c/truth.csv: No space left on device"), std::string::npos);
  EXPECT_NE(page.find("<table id=\"teams\" class=\"sortable\">"), std::string::npos);
  EXPECT_NE(page.find("<table id=\"matches\" class=\"sortable\">"), std::string::npos);
  EXPECT_NE(page.find("2 matches, 1 read."), std::string::npos);
}

// Names as real logs may hold them: bytes that are not UTF-8 leave both
// tables readable as UTF-8, and a name a spreadsheet would evaluate is
// kept a text.
TEST(Tournament, TheTablesStayValidUtf8AndHoldNoFormulas) {
  struct Case {
    std::string raw;
    std::string written;
  } cases[] = {
      {"Home", "Home"},
      {"H\xC3\xA9lios", "H\xC3\xA9lios"},                      // UTF-8 kept
      {"\xF0\x9F\x98\x80 fc", "\xF0\x9F\x98\x80 fc"},          // four bytes kept
      {"H\xE9lios", "H\xEF\xBF\xBDlios"},                      // Latin-1
      {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},          // a sequence cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"=1+2", "'=1+2"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"=HYPERLINK(\"x\",1)", "\"'=HYPERLINK(\"\"x\"\",1)\""},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::csv_field(c.raw), c.written) << c.raw;
    const std::vector<Match_Row> rows = {match("m", team(c.raw, 1, 0, 0, 0), team("Away", 0, 0, 0, 0))};
    const std::vector<std::string> teams = lines(tournament::teams_csv(rows));
    ASSERT_EQ(teams.size(), 3u);
    EXPECT_TRUE(teams[1].rfind(c.written + ",1,", 0) == 0 || teams[2].rfind(c.written + ",1,", 0) == 0) << c.raw;
    EXPECT_NE(tournament::index_csv(rows).find(",m,,exact,6000," + c.written + ",Away,"), std::string::npos) << c.raw;
  }
  EXPECT_EQ(text::csv_field(std::string("\0=", 2)), std::string("\0=", 2));
  // The page shows the same text, its link still the file's own bytes.
  Match_Row odd = match("f\xE9te", team("H\xE9lios", 1, 0, 0, 0), team("Away", 0, 0, 0, 0));
  odd.page = true;
  const std::string page = tournament::index_html({odd});
  EXPECT_NE(page.find("<a href=\"f%E9te/match_report.html\">f&#xfffd;te</a>"), std::string::npos) << page;
  EXPECT_EQ(page.find("H\xE9"), std::string::npos);
}

// A log that is not there has no result folder: its row links nowhere.
TEST(Tournament, AMissingLogsRowLinksNowhere) {
  Match_Row missing;
  missing.file = "/logs/gone.rcg";
  missing.error = "the file does not exist";
  const std::string page = tournament::index_html({missing});
  EXPECT_EQ(page.find("href=\"/\""), std::string::npos) << page;
  EXPECT_EQ(page.find("<a href"), std::string::npos) << page;
  EXPECT_NE(page.find("<tr class=\"failed\"><td>/logs/gone.rcg</td><td></td>"), std::string::npos) << page;
}

}  // namespace
