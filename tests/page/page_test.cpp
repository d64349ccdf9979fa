// The match page: its figures, the data its script draws from, the escaping
// of what the teams chose (their names), and writing it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "figures/team_colour.h"
#include "text/escape.h"
#include "json_value.h"
#include "page/page.h"
#include "page_fixture.h"

namespace {

using page_fixture::empty_match;
using page_fixture::full_match;

// The JSON inside <script id="match-data">, parsed.
Json embedded_data(const std::string& html) {
  const std::string open = "<script type=\"application/json\" id=\"match-data\">";
  const size_t start = html.find(open);
  EXPECT_NE(start, std::string::npos);
  const size_t from = start + open.size();
  const size_t end = html.find("</script>", from);
  EXPECT_NE(end, std::string::npos);
  Json data;
  std::string error;
  EXPECT_TRUE(Json_Reader::parse(html.substr(from, end - from), &data, &error)) << error;
  return data;
}

// The text of the table row data-figure=KEY: its two cells.
std::string figure_cells(const std::string& html, const std::string& key) {
  const size_t row = html.find("<tr data-figure=\"" + key + "\"");
  if (row == std::string::npos) return "(no row)";
  const size_t end = html.find("</tr>", row);
  std::string cells;
  for (size_t at = html.find("<td>", row); at < end; at = html.find("<td>", at + 1)) {
    const size_t close = html.find("</td>", at);
    if (!cells.empty()) cells += " | ";
    cells += html.substr(at + 4, close - at - 4);
  }
  return cells;
}

std::vector<int> ints(const Json& array) {
  std::vector<int> out;
  for (const Json& item : array.items) out.push_back(item.integer());
  return out;
}

TEST(PageSlices, FiveMinutesOfTheFootballClock) {
  struct Case {
    int cycle, slice, minute;
  } cases[] = {{0, 0, 1},    {1, 0, 1},     {67, 0, 1},     {68, 0, 2},      {334, 0, 5},
               {335, 1, 6},  {3000, 8, 45}, {3001, 9, 46},  {6000, 17, 90},  {6001, 18, 91}};
  for (const Case& c : cases) {
    EXPECT_EQ(page::slice_of(c.cycle), c.slice) << c.cycle;
    EXPECT_EQ(page::minute_of(c.cycle), c.minute) << c.cycle;
  }
  EXPECT_EQ(page::slice_count(6000), 18);
  EXPECT_EQ(page::slice_count(600), 2);
  EXPECT_EQ(page::slice_count(0), 1);
  EXPECT_EQ(page::slice_count(7500), 23);  // extra time goes on at the same scale
}

// A possession run that ends at the largest cycle a log can name is drawn
// into the last slice, and the page is still written (no overflow, no end-
// less loop on the cycles of the run).
TEST(PageSlices, ARunEndingAtTheLargestCycleGoesIntoTheLastSlice) {
  page::Match m = full_match();
  m.teams[1].ball_runs = {{INT_MAX - 2, INT_MAX, 4}};
  const Json data = embedded_data(page::html(m));
  const std::vector<int> slices = ints(data["teams"][1]["possession"]);
  ASSERT_EQ(slices.size(), 18u);
  EXPECT_EQ(slices.back(), 4);
}

TEST(PageFigures, PassesShotsAndPossessionOfEachTeam) {
  const page::Match m = full_match();
  const page::Team_Figures l = page::figures_of(m, 0);
  EXPECT_EQ(l.passes, 7);
  EXPECT_EQ(l.passes_completed, 4);  // the pass to himself is a completed pass of the records
  EXPECT_EQ(l.passes_intercepted, 1);
  EXPECT_EQ(l.passes_stopped, 1);
  EXPECT_EQ(l.passes_open, 1);
  EXPECT_EQ(l.passes, l.passes_completed + l.passes_intercepted + l.passes_stopped + l.passes_open);
  EXPECT_EQ(l.dribbles, 1);
  EXPECT_EQ(l.shots, 2);
  EXPECT_EQ(l.shots_goal, 1);
  EXPECT_EQ(l.shots_missed, 1);
  EXPECT_NEAR(page::possession_percent(m, 0), 100.0 * 311 / 313, 1e-9);
  const page::Team_Figures r = page::figures_of(m, 1);
  EXPECT_EQ(r.passes, 1);
  EXPECT_EQ(r.passes_completed, 1);
  EXPECT_EQ(r.shots, 3);
  EXPECT_EQ(r.shots_caught, 1);
  EXPECT_EQ(r.shots_blocked, 1);
  EXPECT_EQ(r.shots_open, 1);
  EXPECT_NEAR(page::possession_percent(m, 0) + page::possession_percent(m, 1), 100.0, 1e-9);
  EXPECT_LT(page::possession_percent(empty_match(), 0), 0.0);
}

TEST(PageFigures, ReceptionsComeFromTheReceiversOfCompletedPasses) {
  const std::vector<page::Player_Figures> l = page::players_of(full_match(), 0);
  EXPECT_EQ(l[4].passes, 2);
  EXPECT_EQ(l[4].completed, 2);
  EXPECT_EQ(l[4].received, 1);
  EXPECT_EQ(l[9].passes, 2);
  EXPECT_EQ(l[9].completed, 1);
  EXPECT_EQ(l[9].received, 2);
  EXPECT_EQ(l[9].shots, 1);
  EXPECT_EQ(l[9].goals, 1);
  EXPECT_EQ(l[9].dribbles, 1);
  EXPECT_EQ(l[7].passes, 2);
  EXPECT_EQ(l[7].received, 0);
  EXPECT_EQ(l[5].completed, 1);
  EXPECT_EQ(l[5].received, 0);  // his pass to himself is no reception
  EXPECT_EQ(l[10].shots, 1);
  const std::vector<page::Player_Figures> r = page::players_of(full_match(), 1);
  EXPECT_EQ(r[3].received, 1);
  EXPECT_EQ(r[2].received, 0);  // the interception is not a reception of a pass of his team
  EXPECT_EQ(r[3].shots, 2);
}

TEST(PageNetwork, MeanPlacesAndPassesBetweenPairs) {
  const page::Network l = page::network_of(full_match(), 0);
  ASSERT_EQ(l.nodes.size(), 4u);  // 4, 5, 7, 9
  struct Node {
    int unum;
    double x, y;
    int touches;
  } nodes[] = {{4, -20, 10.0 / 3, 3}, {5, 0, -10, 1}, {7, 10, 10, 2}, {9, -7.5, 10, 4}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(l.nodes[i].unum, nodes[i].unum);
    EXPECT_NEAR(l.nodes[i].x, nodes[i].x, 1e-6) << nodes[i].unum;
    EXPECT_NEAR(l.nodes[i].y, nodes[i].y, 1e-6) << nodes[i].unum;
    EXPECT_EQ(l.nodes[i].touches, nodes[i].touches) << nodes[i].unum;
  }
  ASSERT_EQ(l.links.size(), 1u);  // no line from 5 to himself
  EXPECT_EQ(l.links[0].a, 4);
  EXPECT_EQ(l.links[0].b, 9);
  EXPECT_EQ(l.links[0].a_to_b, 2);
  EXPECT_EQ(l.links[0].b_to_a, 1);
  const page::Network r = page::network_of(full_match(), 1);
  ASSERT_EQ(r.nodes.size(), 2u);
  ASSERT_EQ(r.links.size(), 1u);
  EXPECT_EQ(r.links[0].a_to_b + r.links[0].b_to_a, 1);
  EXPECT_TRUE(page::network_of(empty_match(), 0).nodes.empty());
}

TEST(PageData, TheEmbeddedDataHoldsTheTimelineAndEveryEvent) {
  const page::Match m = full_match();
  const Json data = embedded_data(page::html(m));
  EXPECT_EQ(data["cycles"].integer(), 6000);
  EXPECT_EQ(data["mode"].text, "exact");
  EXPECT_EQ(data["slices"].integer(), 18);
  const Json& left = data["teams"][0];
  const Json& right = data["teams"][1];
  EXPECT_EQ(left["side"].text, "l");
  EXPECT_EQ(right["side"].text, "r");
  // The runs split at the slices' bounds: cycles 1-334 are the first slice.
  std::vector<int> expected_left(18, 0);
  expected_left[0] = 305;
  expected_left[1] = 6;
  EXPECT_EQ(ints(left["possession"]), expected_left);
  std::vector<int> expected_right(18, 0);
  expected_right[9] = 2;  // a cycle that came twice counts twice, as in the counter
  EXPECT_EQ(ints(right["possession"]), expected_right);
  // Goals: the left's shot credits No. 9; the right's own goal has no scorer.
  ASSERT_EQ(left["goals"].items.size(), 1u);
  EXPECT_EQ(left["goals"][0]["cycle"].integer(), 405);
  EXPECT_EQ(left["goals"][0]["minute"].integer(), 7);
  EXPECT_EQ(left["goals"][0]["unum"].integer(), 9);
  EXPECT_EQ(right["goals"][0]["unum"].integer(), 0);
  EXPECT_EQ(left["network"]["links"].items.size(), 1u);
  // Every event, fields by name; null where an event has no end.
  ASSERT_EQ(data["events"].items.size(), m.events.size());
  const Json& fields = data["event_fields"];
  ASSERT_EQ(fields.items.size(), 12u);
  EXPECT_EQ(fields[9].text, "x2");
  const Json& open = data["events"][m.events.size() - 1];
  EXPECT_EQ(open[0].text, "pass_open");
  EXPECT_EQ(open[6].kind, Json::null_value);
  EXPECT_EQ(open[9].kind, Json::null_value);
  const Json& first = data["events"][0];
  EXPECT_EQ(first[2].integer(), 4);
  EXPECT_DOUBLE_EQ(first[4].value, -20.0);
  EXPECT_EQ(first[6].text, "l");
  EXPECT_EQ(first[7].integer(), 9);
  EXPECT_EQ(first[11].integer(), 1);
}

TEST(PageTables, OnePassCountWithItsDefinitionAndPlainLabels) {
  const std::string html = page::html(full_match());
  EXPECT_EQ(figure_cells(html, "passes"), "7 | 1");
  EXPECT_EQ(figure_cells(html, "completed"), "4 | 1");
  EXPECT_EQ(figure_cells(html, "completion"), "57 % | 100 %");
  EXPECT_EQ(figure_cells(html, "possession"), "99 % | 1 %");
  EXPECT_EQ(figure_cells(html, "goals"), "1 | 1");
  EXPECT_EQ(figure_cells(html, "shot_blocked"), "0 | 1");  // a row of the exact mode
  EXPECT_NE(html.find("the team's pass and pass_open rows of events.csv"), std::string::npos);
  EXPECT_NE(html.find("data-mode=\"exact\">exact statistics mode"), std::string::npos);
  for (const char* word : {"Kickabled", "kickable detection", "Success pass count", "shoot"})
    EXPECT_EQ(html.find(word), std::string::npos) << word;
  // The players: No. 9 received two passes.
  const size_t nine = html.find("<tr data-unum=\"9\"><th>9</th>");
  ASSERT_NE(nine, std::string::npos);
  EXPECT_EQ(html.substr(nine, 96).find("<td>2</td><td>1</td><td>2</td><td>1</td><td>1</td><td>1</td>"),
            std::string("<tr data-unum=\"9\"><th>9</th>").size());

  const std::string empty = page::html(empty_match());
  EXPECT_EQ(figure_cells(empty, "possession"), "– | –");
  EXPECT_EQ(figure_cells(empty, "completion"), "– | –");
  EXPECT_EQ(figure_cells(empty, "shot_blocked"), "(no row)");  // not a figure of the classic mode
  EXPECT_NE(empty.find("data-mode=\"classic\">classic statistics mode"), std::string::npos);
  EXPECT_NE(empty.find("statistics of the coach of Away (right side)"), std::string::npos);
  EXPECT_EQ(embedded_data(empty)["slices"].integer(), 1);
}

// The fill of the first zone of the heat map of the team with this name.
std::string heat_map_fill(const std::string& html, const std::string& name) {
  const size_t map = html.find("aria-label=\"Where " + name + " had the ball\"");
  if (map == std::string::npos) return "(no map)";
  const size_t fill = html.find("fill=\"", html.find("<g class=\"zone\"", map));
  return html.substr(fill + 6, 7);
}

// A team has its name's colour on every page, whichever side it plays on:
// in the data the script draws from, the style of the tables and the SVG
// pictures written in the page.
TEST(PageColours, ATeamKeepsItsColourOnEitherSide) {
  const char* const kTeam = "Home";
  const figures::Team_Colour home = figures::team_colour(kTeam);
  // Two opponents whose own colours are not Home's, so Home keeps its own.
  std::string other[2];
  for (int i = 0, n = 0; n < 2; ++i) {
    const std::string name = "Opponent " + std::to_string(i);
    if (figures::team_colour(name).index != home.index) other[n++] = name;
  }
  page::Match first = full_match(kTeam, other[0].c_str());
  page::Match second = full_match(other[1].c_str(), kTeam);
  for (const page::Match* m : {&first, &second}) {
    const int t = m->teams[0].name == kTeam ? 0 : 1;
    const std::string html = page::html(*m);
    const Json whole = embedded_data(html);
    const Json& data = whole["teams"];
    EXPECT_EQ(data[static_cast<size_t>(t)]["colour"]["deep"].text, home.deep) << t;
    EXPECT_EQ(data[static_cast<size_t>(t)]["colour"]["bright"].text, home.bright) << t;
    EXPECT_EQ(data[static_cast<size_t>(t)]["colour"]["pale"].text, home.pale) << t;
    EXPECT_NE(data[static_cast<size_t>(1 - t)]["colour"]["deep"].text, home.deep) << t;
    const std::string side = t == 0 ? "l" : "r";
    EXPECT_NE(html.find("--" + side + ": " + home.bright + ";"), std::string::npos) << t;
    EXPECT_NE(html.find("--" + side + "-deep: " + home.deep + ";"), std::string::npos) << t;
    EXPECT_EQ(heat_map_fill(html, kTeam), home.deep) << t;
    EXPECT_NE(html.find("data-team=\"" + side + "\" data-direction=\"forward\""), std::string::npos);
    const size_t bar = html.find("data-team=\"" + side + "\" data-direction=\"forward\"");
    EXPECT_NE(html.substr(bar, 300).find(std::string("fill=\"") + home.deep + "\""), std::string::npos) << t;
  }
  // Two teams of one name, or of names on one palette entry, stay apart.
  std::string twin;
  for (int i = 0; twin.empty(); ++i)
    if (figures::team_colour("Twin " + std::to_string(i)).index == home.index) twin = "Twin " + std::to_string(i);
  for (const std::string& right : {std::string(kTeam), twin}) {
    const Json whole = embedded_data(page::html(full_match(kTeam, right.c_str())));
    const Json& data = whole["teams"];
    EXPECT_EQ(data[0]["colour"]["deep"].text, home.deep) << right;
    EXPECT_NE(data[1]["colour"]["deep"].text, home.deep) << right;
  }
}

// The coach's own team is marked beside its name in the key figures, the
// players and the captions of its pictures, whichever side it is on; the
// title and the heading keep the bare names.
TEST(PageTables, TheCoachsTeamIsMarked) {
  const std::string kMark = "<span class=\"ours\">(coach's team)</span>";
  const struct {
    page::Match match;
    const char* ours;
    const char* theirs;
  } cases[] = {{full_match(), "Home", "Away"}, {empty_match(), "Away", "Home"}};
  for (const auto& c : cases) {
    const std::string html = page::html(c.match);
    const std::string ours = std::string(c.ours) + " " + kMark;
    size_t marks = 0;
    for (size_t at = html.find(kMark); at != std::string::npos; at = html.find(kMark, at + 1)) ++marks;
    // The key figures, the two pass networks' captions, the heat maps', the
    // ball play's and the players' heading: one of each for the one team.
    EXPECT_EQ(marks, 5u) << c.ours;
    const size_t figures = html.find("<table class=\"figures\">");
    const size_t header_end = html.find("</thead>", figures);
    const std::string header = html.substr(figures, header_end - figures);
    EXPECT_NE(header.find(ours), std::string::npos) << header;
    EXPECT_NE(header.find(std::string("data-ours=\"yes\"><span class=\"chip\"></span>") + c.ours), std::string::npos)
        << header;
    EXPECT_EQ(header.find(std::string(c.theirs) + " " + kMark), std::string::npos) << header;
    EXPECT_NE(html.find("</span>" + ours + "</h3>"), std::string::npos);
    const size_t h1 = html.find("<h1");
    EXPECT_EQ(html.substr(0, html.find("</h1>", h1)).find(kMark), std::string::npos);
  }
}

// The heat maps' zones, the shots' places and the passes' directions of
// the fixture, worked out by hand.
TEST(PagePictures, ZonesShotsAndDirectionsOfTheFixture) {
  page::Match m = full_match();
  const page::Zones left = page::zones_of(m, 0);
  const page::Zones right = page::zones_of(m, 1);
  EXPECT_EQ(left.total, 10);  // every kick: 7 passes (one open), a dribble, 2 shots
  EXPECT_EQ(right.total, 4);
  // 17.5 m x 17 m zones: (0, 0) opens zone (3, 2); (10, 10) too.
  EXPECT_EQ(left.kicks[3][2], 4);
  EXPECT_EQ(left.kicks[3][1], 1);  // (0, -10)
  EXPECT_EQ(left.kicks[1][2], 2);  // (-20, 10), (-20, 0)
  EXPECT_EQ(right.kicks[1][2], 3);  // the shots from (-30, 0), (-30, 5), (-20, 5)

  struct Case {
    int team;
    size_t index;
    double distance;
    double angle;
  };
  const std::vector<page::Shot_Place> shots[2] = {page::shots_of(m, 0), page::shots_of(m, 1)};
  ASSERT_EQ(shots[0].size(), 2u);
  ASSERT_EQ(shots[1].size(), 3u);
  for (const Case& c : std::vector<Case>{{0, 0, 12.5, 0.0},                 // the goal from (40, 0)
                                         {0, 1, 23.0489, 12.5288},          // the miss from (30, 5)
                                         {1, 0, 22.5, 0.0},                 // at the left goal: from (-30, 0)
                                         {1, 2, 32.8824, 8.7462}}) {        // from (-20, 5)
    EXPECT_NEAR(shots[c.team][c.index].distance, c.distance, 1e-3) << c.team << " " << c.index;
    EXPECT_NEAR(shots[c.team][c.index].angle, c.angle, 1e-3) << c.team << " " << c.index;
  }

  // From the events: the passes that ended, 45 degrees exactly sideways.
  page::Directions d = page::directions_of(m, 0);
  EXPECT_FALSE(d.from_log);
  EXPECT_EQ(std::vector<int>({d.forward, d.sideways, d.back}), std::vector<int>({2, 4, 0}));
  d = page::directions_of(m, 1);
  EXPECT_EQ(std::vector<int>({d.forward, d.sideways, d.back}), std::vector<int>({0, 1, 0}));
  // From a game log: its counts, the same as the key figures'.
  m.log.present = true;
  m.log.team[1][figures::count_passes_forward] = 7;
  m.log.team[1][figures::count_passes_back] = 3;
  d = page::directions_of(m, 1);
  EXPECT_TRUE(d.from_log);
  EXPECT_EQ(std::vector<int>({d.forward, d.sideways, d.back}), std::vector<int>({7, 0, 3}));
}

// The pictures are SVG in the page itself: the heat maps, the shot map with
// its table, the bars; the picture of every pass is folded away.
TEST(PagePictures, DrawnInThePageWithoutTheScript) {
  const std::string html = page::html(full_match());
  auto count_of = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count_of("<svg class=\"pitch heat-map\""), 2u);
  EXPECT_EQ(count_of("<g class=\"zone\""), 48u);
  EXPECT_NE(html.find("data-zone=\"3,2\" data-kicks=\"4\""), std::string::npos);
  EXPECT_EQ(count_of("<svg class=\"pitch shot-map\""), 1u);
  EXPECT_EQ(count_of("<g class=\"shot\" data-team=\"l\""), 2u);
  EXPECT_EQ(count_of("<g class=\"shot\" data-team=\"r\""), 3u);
  EXPECT_NE(html.find("Home No. 10, minute 53 (cycle 3500): missed; 23.0 m from the goal, 13° off its middle"),
            std::string::npos);
  EXPECT_EQ(count_of("<tr class=\"team-"), 5u);  // the shots' table
  EXPECT_EQ(count_of("<g class=\"bar\""), 6u);
  EXPECT_NE(html.find("data-team=\"l\" data-direction=\"sideways\" data-passes=\"4\""), std::string::npos);
  const size_t play = html.find("<section id=\"ball-play\"><details>");
  EXPECT_NE(play, std::string::npos);
  EXPECT_LT(html.find("id=\"play-l\""), html.find("</details>", play));
  // No shot, no kick: empty pictures and a table that says so.
  const std::string empty = page::html(empty_match());
  EXPECT_NE(empty.find("No shots."), std::string::npos);
  EXPECT_NE(empty.find("data-kicks=\"0\""), std::string::npos);
  EXPECT_EQ(empty.find("\"nan"), std::string::npos);
  EXPECT_EQ(empty.find(">nan"), std::string::npos);
}

// The players' types: a column when they are known, every type a player
// played; none when the run did not know them.
TEST(PageTables, PlayersTypesColumn) {
  page::Match m = full_match(page_fixture::kHostileLeft);
  EXPECT_EQ(page::html(m).find("<th>Type</th>"), std::string::npos);
  m.types.present = true;
  m.types.source = "<b>the log</b>";
  m.types.played[0][8] = (1ull << 3) | (1ull << 12);  // the left's No. 9 changed type
  m.types.played[1][0] = 1ull;                         // the right's goalie: type 0
  const std::string html = page::html(m);
  size_t headers = 0;
  for (size_t at = html.find("<th>Type</th>"); at != std::string::npos; at = html.find("<th>Type</th>", at + 1))
    ++headers;
  EXPECT_EQ(headers, 2u);
  const size_t left = html.find("<table class=\"players team-l\">");
  const size_t right = html.find("<table class=\"players team-r\">");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(right, std::string::npos);
  const size_t nine = html.find("<tr data-unum=\"9\">", left);
  EXPECT_LT(html.find("<td class=\"types\" data-types=\"3, 12\">3, 12</td>", nine), html.find("</tr>", nine));
  const size_t one = html.find("<tr data-unum=\"1\">", left);
  EXPECT_LT(html.find("<td class=\"types\" data-types=\"\">–</td>", one), html.find("</tr>", one));
  const size_t goalie = html.find("<tr data-unum=\"1\">", right);
  EXPECT_LT(html.find("data-types=\"0\">0</td>", goalie), html.find("</tr>", goalie));
  EXPECT_NE(html.find("from &lt;b&gt;the log&lt;/b&gt;."), std::string::npos);
}

TEST(PageEscaping, TeamNamesAreTextInTheHtmlAndStringsInTheData) {
  const page::Match m = full_match(page_fixture::kHostileLeft, page_fixture::kHostileRight);
  const std::string html = page::html(m);
  // Exactly the page's own two script elements, each closed once.
  size_t scripts = 0;
  for (size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1)) ++scripts;
  EXPECT_EQ(scripts, 2u);
  size_t ends = 0;
  for (size_t at = html.find("</script>"); at != std::string::npos; at = html.find("</script>", at + 1)) ++ends;
  EXPECT_EQ(ends, 2u);
  EXPECT_EQ(html.find("<!--"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find('\x01'), std::string::npos);
  EXPECT_NE(html.find("&lt;/script&gt;&lt;script&gt;window.pwned=1&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;!--&lt;img src=x onerror=&quot;window.pwned=2&quot;&gt;&amp;&#xfffd;&#xfffd;&#39;"),
            std::string::npos);
  // The data gives the names back as they were (the byte 0xe9, no UTF-8, as U+FFFD).
  const Json data = embedded_data(html);
  EXPECT_EQ(data["teams"][0]["name"].text, page_fixture::kHostileLeft);
  EXPECT_EQ(data["teams"][1]["name"].text, "<!--<img src=x onerror=\"window.pwned=2\">&\x01\xef\xbf\xbd'");
}

// Names are UTF-8: each character is one reference in the page and one
// escape in its data (a pair above U+FFFF); bytes that are no UTF-8 are
// U+FFFD, one for each broken start of a sequence, as a browser reads them.
TEST(PageEscaping, Utf8NamesShowAsTheirCharacters) {
  const struct {
    const char* name;
    const char* html;
    const char* json;
  } cases[] = {
      {"\xc3\x89quipe", "&#xc9;quipe", "\"\\u00c9quipe\""},
      {"\xe6\x97\xa5\xe6\x9c\xac FC", "&#x65e5;&#x672c; FC", "\"\\u65e5\\u672c FC\""},
      {"A\xf0\x9f\x98\x80", "A&#x1f600;", "\"A\\ud83d\\ude00\""},
      {"d\xe9j\xe0", "d&#xfffd;j&#xfffd;", "\"d\\ufffdj\\ufffd\""},            // Latin-1 bytes
      {"x\xe6\x97", "x&#xfffd;", "\"x\\ufffd\""},                              // cut short at the end
      {"\xe6\x97y", "&#xfffd;y", "\"\\ufffdy\""},                              // cut short before a letter
      {"\xc0\xaf", "&#xfffd;&#xfffd;", "\"\\ufffd\\ufffd\""},                  // overlong
      {"\xed\xa0\x80", "&#xfffd;&#xfffd;&#xfffd;", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
      {"\xf4\x90\x80\x80", "&#xfffd;&#xfffd;&#xfffd;&#xfffd;",
       "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},                                      // above U+10FFFF
      {"\xc2\x85<\xc2\xa0>", "&#xfffd;&lt;&#xa0;&gt;", "\"\\u0085\\u003c\\u00a0\\u003e\""},  // C1 control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(c.html, text::escape_html(c.name));
    std::string json;
    page::append_json_string(&json, c.name);
    EXPECT_EQ(c.json, json);
  }
  // On the page: the name as its characters in the text and in the data.
  const page::Match m = full_match("\xc3\x89quipe \xe6\x97\xa5", "Caf\xc3\xa9");
  const std::string html = page::html(m);
  EXPECT_NE(html.find("&#xc9;quipe &#x65e5;"), std::string::npos);
  EXPECT_NE(html.find("Caf&#xe9;"), std::string::npos);
  const Json data = embedded_data(html);
  EXPECT_EQ(data["teams"][0]["name"].text, "\xc3\x89quipe \xe6\x97\xa5");
  EXPECT_EQ(data["teams"][1]["name"].text, "Caf\xc3\xa9");
}

TEST(PageFile, WrittenWholeOrNotAtAll) {
  char dir[] = "/tmp/page_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/match_report.html";
  std::string error;
  ASSERT_TRUE(page::write_page(full_match(), path, &error)) << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), page::html(full_match()));
  EXPECT_FALSE(page::write_page(full_match(), std::string(dir) + "/missing/match_report.html", &error));
  EXPECT_EQ(error, "No such file or directory");
  struct stat st;
  EXPECT_NE(stat((std::string(dir) + "/missing/match_report.html.partial").c_str(), &st), 0);
  std::remove(path.c_str());
  rmdir(dir);
}

TEST(PageRecords, PossessionRunsAndGoalsAsTheEstimatorsNoteThem) {
  Team_Info team;
  for (int c : {5, 6, 7, 7, 9, 10}) team.add_cycles_have_ball(c);
  team.add_cycles_have_ball();  // without a cycle: the counter only
  EXPECT_EQ(team.cycles_have_ball(), 7);
  ASSERT_EQ(team.ball_runs().size(), 2u);
  EXPECT_EQ(team.ball_runs()[0].first, 5);
  EXPECT_EQ(team.ball_runs()[0].last, 7);
  EXPECT_EQ(team.ball_runs()[0].cycles, 4);
  EXPECT_EQ(team.ball_runs()[1].first, 9);
  EXPECT_EQ(team.ball_runs()[1].last, 10);
  // Cycles at the ends of int's range (the server's time as it sends it).
  Team_Info far;
  for (int c : {INT_MIN, INT_MAX - 1, INT_MAX, INT_MAX, 0}) far.add_cycles_have_ball(c);
  ASSERT_EQ(far.ball_runs().size(), 3u);
  EXPECT_EQ(far.ball_runs()[1].first, INT_MAX - 1);
  EXPECT_EQ(far.ball_runs()[1].last, INT_MAX);
  EXPECT_EQ(far.ball_runs()[1].cycles, 3);
  EXPECT_EQ(far.ball_runs()[2].first, 0);
  // The score as seen view by view: a goal is noted once, at the view that
  // first shows it; two goals between two views both at that view.
  for (int c = 1; c <= 5; ++c) team.note_score(c < 3 ? 0 : 1, c);
  team.note_score(3, 8);
  EXPECT_EQ(team.goal_cycles(), (std::vector<int>{3, 8, 8}));
}

}  // namespace
