// The tournament index from rows of matches: the figures' text form, the
// two tables (CSV quoting, a team's record over its matches) and the page.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "figures/team_colour.h"
#include "text/escape.h"
#include "tournament/tournament.h"

namespace {

using tournament::Match_Row;
using tournament::Team_Figures;

// Sets just the four figures the tables' sums need. The rest keep their defaults, which the
// expected rows show as zeros.
Team_Figures team(const std::string& name, int goals, int passes, int completed, int possession) {
  Team_Figures t;
  t.name = name;
  t.goals = goals;
  t.passes = passes;
  t.passes_completed = completed;
  t.possession_cycles = possession;
  return t;
}

// Leaves error and page alone, so the row stands for a match that was read but has no page; a test
// that wants a link sets page itself.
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

// Returns only lines that end in a newline; an unfinished last line is dropped. The size checks on
// the tables therefore also prove that the last row is terminated.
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
  // This flag decides the link: with it the row points to the match's report, without it to the
  // folder alone.
  read.page = true;
  Match_Row failed;
  failed.file = "/logs/c.rcg";
  failed.folder = "c";
  failed.error = "cannot write /out/c/truth.csv: No space left on device";
  const std::string page = tournament::index_html({read, failed});
  // One name, two escapings: percent codes in the address, entities in the visible text.
  EXPECT_NE(page.find("<a href=\"a%26b%20%3C1%3E/match_report.html\">a&amp;b &lt;1&gt;</a>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<a href=\"c/\">c</a>"), std::string::npos);
  // The first and the last find must be the same place, so a team named like the tag cannot add a
  // second one.
  EXPECT_EQ(page.find("<script>\n") , page.rfind("<script>\n")) << "one script: the sorting";
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"failed\"><td>/logs/c.rcg</td>"), std::string::npos);
  EXPECT_NE(page.find("cannot write /out/c/truth.csv: No space left on device"), std::string::npos);
  EXPECT_NE(page.find("<table id=\"teams\" class=\"sortable\">"), std::string::npos);
  EXPECT_NE(page.find("<table id=\"matches\" class=\"sortable\">"), std::string::npos);
  // The failed match counts in the total but not among those read.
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

// A log cut short: its row says so in the index, has no result, and stays
// out of the records, the player totals and the team page's pictures,
// counted beside them.
TEST(Tournament, ACutLogIsCountedBesideTheRecords) {
  Match_Row whole = match("whole", team("Home", 2, 100, 80, 3000), team("Away", 1, 50, 25, 1000));
  Match_Row cut = match("cut", team("Home", 0, 9, 5, 200), team("Away", 3, 7, 4, 100));
  cut.complete = false;
  cut.cycles = 1234;
  cut.incomplete = "cut short: the log ends at cycle 1234 (line 99) before the end of the match";
  for (Match_Row* row : {&whole, &cut}) {
    row->log.present = true;
    row->log.types[0][0] = 1u << 3;
    row->log.player[0][0][figures::count_tackles] = row == &whole ? 4 : 40;
    row->log.zones[0][5] = row == &whole ? 10 : 1000;
    row->network[0].links[0][1] = row == &whole ? 2 : 200;
    row->network[0].touches[0] = row->network[0].touches[1] = 1;
  }
  const std::vector<Match_Row> rows = {whole, cut};

  const std::vector<std::string> index = lines(tournament::index_csv(rows));
  ASSERT_EQ(index.size(), 3u);
  EXPECT_NE(index[1].find(",1,"), std::string::npos);
  EXPECT_EQ(index[2].substr(index[2].size() - cut.incomplete.size() - 3), ",0," + cut.incomplete) << index[2];

  const std::vector<std::string> teams = lines(tournament::teams_csv(rows));
  ASSERT_EQ(teams.size(), 3u);
  // Away: one loss; Home: one win; each with its cut match beside.
  EXPECT_EQ(teams[1].substr(0, 19), "Away,1,0,0,1,1,2,50");
  EXPECT_EQ(teams[1].substr(teams[1].size() - 2), ",1");
  EXPECT_EQ(teams[2].substr(0, 20), "Home,1,1,0,0,2,1,100");
  EXPECT_EQ(teams[2].substr(teams[2].size() - 2), ",1");

  const std::vector<std::string> per_team = lines(tournament::team_matches_csv(rows));
  ASSERT_EQ(per_team.size(), 5u);
  EXPECT_EQ(per_team[3].substr(0, 33), "/logs/cut.rcg,Home,Away,l,0,3,,0,") << per_team[3];
  EXPECT_EQ(per_team[1].substr(0, 36), "/logs/whole.rcg,Home,Away,l,2,1,W,1,") << per_team[1];

  // The players: the whole match alone.
  const std::vector<std::string> players = lines(tournament::players_csv(rows));
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].substr(0, 13), "Home,1,1,3,4,") << players[1];

  const std::vector<tournament::Team_Page> pages = tournament::team_pages(rows);
  ASSERT_EQ(pages.size(), 2u);
  const std::string& home = pages[1].html;
  EXPECT_EQ(pages[1].team, "Home");
  EXPECT_NE(home.find("1 played: 1 won, 0 drawn, 0 lost; goals 2:1"), std::string::npos) << home;
  EXPECT_NE(home.find("1 match cut short, counted apart"), std::string::npos);
  EXPECT_NE(home.find("no: cut short: the log ends at cycle 1234"), std::string::npos);
  EXPECT_NE(home.find(">cut</text>"), std::string::npos) << "the chart's empty slot";
  EXPECT_NE(home.find("<title>10 cycles</title>"), std::string::npos) << "the heat map of the whole match alone";
  EXPECT_EQ(home.find("1010 cycles"), std::string::npos);
  EXPECT_NE(home.find("1 and 2: 2 passes"), std::string::npos) << "the pass network of the whole match alone";
}

// A team's page file: its name made safe for a path, distinct for every
// team, even where two names differ only in bytes made safe or in case.
TEST(Tournament, EachTeamGetsAFileOfItsOwn) {
  const std::vector<Match_Row> rows = {
      match("1", team("Team A", 0, 0, 0, 0), team("Team_A", 0, 0, 0, 0)),
      match("2", team("team_a", 0, 0, 0, 0), team("Ab-c_9", 0, 0, 0, 0)),
      match("3", team("../x", 0, 0, 0, 0), team("\xc3\xa9quipe", 0, 0, 0, 0)),
  };
  const std::map<std::string, std::string> files = tournament::team_files(rows);
  const std::map<std::string, std::string> expected = {
      {"Team A", "Team_A.html"}, {"Team_A", "Team_A_2.html"}, {"team_a", "team_a_3.html"},
      {"Ab-c_9", "Ab-c_9.html"}, {"../x", "___x.html"},        {"\xc3\xa9quipe", "__quipe.html"}};
  EXPECT_EQ(files, expected);
  std::set<std::string> lower;
  for (const auto& f : files) {
    std::string l = f.second;
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(lower.insert(l).second) << f.second;
  }
  const std::vector<tournament::Team_Page> pages = tournament::team_pages(rows);
  ASSERT_EQ(pages.size(), files.size());
  for (const tournament::Team_Page& page : pages) EXPECT_EQ(page.file, files.at(page.team));
  // The index links every team to its page, the link escaped for a URL.
  const std::string index = tournament::index_html(rows);
  EXPECT_NE(index.find("<a href=\"teams/Team_A_2.html\">Team_A</a>"), std::string::npos) << index;
  EXPECT_NE(index.find("<a href=\"teams/___x.html\">../x</a>"), std::string::npos);
  EXPECT_EQ(index.find("<tr class=\"failed\"><td><a"), std::string::npos) << "a team's row is no failed match";
}

// The heat map's zones and the pass network go through the text form a
// worker sends whole, and a line cut in them is refused.
TEST(Tournament, ZonesAndPassNetworkGoThroughTheTextForm) {
  Match_Row row = match("m", team("A", 1, 2, 1, 30), team("B", 0, 1, 0, 20));
  row.log.present = true;
  for (int z = 0; z < figures::kZones; ++z) row.log.zones[1][z] = z * 3;
  row.log.zones[0][figures::kZones - 1] = 77;
  row.network[0].links[10][0] = 5;
  row.network[1].links[3][4] = 2;
  row.network[1].x_sum[4] = 1050;
  row.network[1].y_sum[4] = 680;
  row.network[1].touches[4] = 1;
  const std::string line = tournament::encode_figures(row);
  Match_Row back;
  ASSERT_TRUE(tournament::decode_figures(line, &back));
  EXPECT_EQ(std::vector<int>(back.log.zones[1], back.log.zones[1] + figures::kZones),
            std::vector<int>(row.log.zones[1], row.log.zones[1] + figures::kZones));
  EXPECT_EQ(back.log.zones[0][figures::kZones - 1], 77);
  EXPECT_EQ(back.network[0].links[10][0], 5);
  EXPECT_EQ(back.network[1].links[3][4], 2);
  EXPECT_EQ(back.network[1].x_sum[4], 1050);
  EXPECT_EQ(back.network[1].y_sum[4], 680);
  EXPECT_EQ(back.network[1].touches[4], 1);
  EXPECT_FALSE(tournament::decode_figures(line.substr(0, line.rfind('\t')), &back));
  EXPECT_FALSE(tournament::decode_figures(line.substr(0, line.rfind('\t')) + "\t-1", &back));
}

// The zone of a point for each side: the team seen attacking to the right.
TEST(Tournament, TheZoneOfAPointFromEachTeamsView) {
  struct Case {
    double x, y;
    int side, zone;
  } const cases[] = {
      {-52.5, -34.0, 0, 0},                                                  // the left team's own corner
      {52.49, 33.99, 0, figures::kZones - 1},                                // the far corner
      {-52.5, -34.0, 1, figures::kZones - 1},                                // that corner is the right team's far one
      {0.1, 0.1, 0, (figures::kZoneRows / 2) * figures::kZoneColumns + figures::kZoneColumns / 2},
      {0.1, 0.1, 1, (figures::kZoneRows / 2 - 1) * figures::kZoneColumns + figures::kZoneColumns / 2 - 1},
      {-60.0, 40.0, 0, (figures::kZoneRows - 1) * figures::kZoneColumns},    // off the pitch: the nearest zone
      {std::nan(""), 0.0, 0, (figures::kZoneRows / 2) * figures::kZoneColumns},
  };
  for (const Case& c : cases) EXPECT_EQ(figures::zone_of(c.x, c.y, c.side), c.zone) << c.x << " " << c.y << " " << c.side;
}

// A team's colour hangs on its name alone, the same on every page; two
// teams of one match whose names fall on one colour still differ there.
TEST(Tournament, ATeamKeepsItsColour) {
  EXPECT_EQ(figures::team_colour("Kolvado").index, figures::team_colour(std::string("Kol") + "vado").index);
  // Fixed by the name's bytes: the rule every page follows.
  EXPECT_EQ(figures::team_colour("").index, 2166136261u % figures::team_palette_size());
  std::set<std::string> shades;
  std::string a, b;
  for (size_t i = 0; i < 200 && b.empty(); ++i) {
    const std::string name = "T" + std::to_string(i);
    for (size_t j = 0; j < i && b.empty(); ++j)
      if (figures::team_colour(name).index == figures::team_colour("T" + std::to_string(j)).index) {
        a = "T" + std::to_string(j);
        b = name;
      }
  }
  ASSERT_FALSE(b.empty());
  const auto both = figures::team_colours(a, b);
  EXPECT_EQ(both.first.index, figures::team_colour(a).index);
  EXPECT_NE(both.first.index, both.second.index);
  EXPECT_NE(figures::team_colours("X", "X").first.index, figures::team_colours("X", "X").second.index);
  for (size_t i = 0; i < figures::team_palette_size(); ++i) {
    const figures::Team_Colour c = figures::team_palette(i);
    EXPECT_EQ(c.index, i);
    for (const char* shade : {c.deep, c.bright, c.pale}) {
      EXPECT_EQ(std::string(shade).size(), 7u);
      EXPECT_TRUE(shades.insert(shade).second) << shade;
    }
  }
}

}  // namespace
