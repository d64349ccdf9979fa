// Possession counters (kickabled, kickabled with kick, cycles with the ball)
// and the end-of-run report with its figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sbe_fixture.h"

namespace {

// Checks the possession figures in two stages. Scripted views first run through the estimator, and
// the counters it gathers for both teams are compared with a table. The figures derived from such
// counters are then tested on Team_Info records filled by hand, which also allows combinations
// that make a divisor zero. Finally a short passage is played and the printed report is captured
// from standard output.
struct Possession_Case {
  const char* name;
  std::vector<View_Row> rows;
  int kickabled, with_kick, cycles;                    // ours
  int their_kickabled, their_with_kick, their_cycles;  // theirs
};

// Kickabled goes up once per possession, whereas cycles grow with each play_on view in which a
// field player of just one team is in reach. In the second case 4 has the ball in cycles 1 to 3
// and 9 in cycle 5, which gives 2 and 4. Cycle 4 adds nothing: the ball at (1, 0) is 1.118 from 4,
// beyond the reach of 1.085.
TEST(Possession, CountersOfBothTeams) {
  const Possession_Case cases[] = {
      {"gains the ball, holds it, kicks it away",
       {{1, "play_on", 0, 0, 0, 0, {O(4, 5, 5)}},
        {2, nullptr, 0, 0, 0, 0, {O(4, 0, 0.5f)}},
        {3, nullptr, 0, 0, 0, 0, {O(4, 0, 0.5f)}},
        {4, nullptr, 0, 0, 0, 0, {O(4, 0, 0.5f)}},
        {5, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}}},
       1, 1, 3, 0, 0, 0},
      {"taps twice, then passes to 9: one kick for the possession",
       {{1, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f)}},
        {2, nullptr, 0.3f, 0, 0.3f, 0, {O(4, 0, 0.5f)}},
        {3, nullptr, 0, 0, -0.3f, 0, {O(4, 0, 0.5f)}},
        {4, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}},
        {5, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}}},
       2, 1, 4, 0, 0, 0},
      {"our goalie holds it in play_on",
       {{1, "play_on", 0, 0, 0, 0, {OG(1, 0, 0.5f)}},
        {2, nullptr, 0, 0, 0, 0, {OG(1, 0, 0.5f)}},
        {3, nullptr, 0, 0, 0, 0, {OG(1, 0, 0.5f)}}},
       1, 0, 0, 0, 0, 0},
      {"a field player holds it at a kick-in",
       {{1, "kick_in_l", 0, 34, 0, 0, {O(4, 0, 33.5f)}},
        {2, nullptr, 0, 34, 0, 0, {O(4, 0, 33.5f)}},
        {3, nullptr, 0, 34, 0, 0, {O(4, 0, 33.5f)}}},
       1, 0, 0, 0, 0, 0},
      {"their 3 holds it for two cycles",
       {{1, "play_on", 0, 0, 0, 0, {T(3, 0, 0.5f)}}, {2, nullptr, 0, 0, 0, 0, {T(3, 0, 0.5f)}}},
       0, 0, 0, 1, 0, 2},
      {"their 1 is their goalie until a view names another",
       {{1, "play_on", 0, 0, 0, 0, {T(1, 0, 0.5f)}}, {2, nullptr, 0, 0, 0, 0, {T(1, 0, 0.5f)}}},
       0, 0, 0, 1, 0, 0},
      {"both teams at the ball",
       {{1, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f), T(2, 0.5f, 0)}},
        {2, nullptr, 0, 0, 0, 0, {O(4, 0, 0.5f), T(2, 0.5f, 0)}}},
       0, 0, 0, 0, 0, 0},
      {"won from them: a kick of theirs, then ours",
       {{1, "play_on", 0, 0, 0, 0, {T(3, 0, 0.5f)}},
        {2, nullptr, 1, 0, 1, 0, {T(3, 0, 0.5f)}},
        {3, nullptr, 1.94f, 0, 0.94f, 0, {O(6, 2.5f, 0)}},
        {4, nullptr, 1.94f, 1, 0, 1, {O(6, 2.5f, 0)}}},
       1, 1, 1, 1, 1, 1},
  };
  for (const Possession_Case& c : cases) {
    Sbe_Scenario s;
    s.feed(c.rows);
    EXPECT_EQ(s.sbe->our_stats.kickabled(), c.kickabled) << c.name;
    EXPECT_EQ(s.sbe->our_stats.kickabled_w_kick(), c.with_kick) << c.name;
    EXPECT_EQ(s.sbe->our_stats.cycles_have_ball(), c.cycles) << c.name;
    EXPECT_EQ(s.sbe->their_stats.kickabled(), c.their_kickabled) << c.name;
    EXPECT_EQ(s.sbe->their_stats.kickabled_w_kick(), c.their_with_kick) << c.name;
    EXPECT_EQ(s.sbe->their_stats.cycles_have_ball(), c.their_cycles) << c.name;
  }
}

// Comparing text rather than floats fixes the rounding to two decimals and lets a NaN be checked,
// since a NaN is not equal even to itself.
std::string formatted(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(value));
  return text;
}

// Builds a Team_Info with the given counters.
Team_Info team_with(int pass, int success, int dribble, int kickabled, int with_kick, int cycles) {
  Team_Info t;
  for (int i = 0; i < pass; ++i) t.add_pass_count();
  for (int i = 0; i < success; ++i) t.add_success_pass_count();
  for (int i = 0; i < dribble; ++i) t.add_dribble_count();
  for (int i = 0; i < kickabled; ++i) t.add_kickabled();
  for (int i = 0; i < with_kick; ++i) t.add_kickabled_w_kick();
  for (int i = 0; i < cycles; ++i) t.add_cycles_have_ball();
  return t;
}

struct Figure_Case {
  Team_Info team;
  const char* success;
  const char* dribble;
  const char* detection;
  const char* average;
};

// With 3 passes, 2 successes, 1 dribble, 4 kickabled, 3 with a kick and 10 cycles, the figures are
// 2/3, 1/3 and 3/4 as percentages, and 10/3 cycles. The average thus divides by the possessions
// with a kick, not by all of them. A zero divisor is let through: 0/0 prints nan and 2/0 prints
// inf.
TEST(Report, FiguresIncludingInfinityAndNaN) {
  const Figure_Case cases[] = {
      {team_with(0, 0, 0, 0, 0, 0), "nan", "nan", "nan", "nan"},
      {team_with(3, 2, 1, 4, 3, 10), "66.67", "33.33", "75.00", "3.33"},
      {team_with(0, 0, 2, 1, 0, 5), "nan", "inf", "0.00", "inf"},
      {team_with(1, 1, 0, 0, 2, 0), "100.00", "0.00", "inf", "0.00"},
  };
  for (const Figure_Case& c : cases) {
    EXPECT_EQ(formatted(TSBE::percent_success_pass(c.team)), c.success);
    EXPECT_EQ(formatted(TSBE::percent_dribble(c.team)), c.dribble);
    EXPECT_EQ(formatted(TSBE::percent_kickable_detection(c.team)), c.detection);
    EXPECT_EQ(formatted(TSBE::average_cycles_hold_ball(c.team)), c.average);
  }
}

// Our 4 passes to 9; then their 3 has the ball for two cycles without a kick.
const std::vector<View_Row> kReportPassage = {
    {10, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f)}},
    {11, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}},
    {12, nullptr, 1.94f, 0, 0.94f, 0, {O(9, 2.5f, 0)}},
    {13, nullptr, 20, 20, 0.8836f, 0, {T(3, 20, 20.5f)}},
    {14, nullptr, 20.8836f, 20, 0.830584f, 0, {T(3, 20.8836f, 20.5f)}},
};

TEST(Report, TwentyEightLinesAsTheGoldenFile) {
  Sbe_Scenario s;
  // The ball jumps to (20, 20) in cycle 13, but its velocity still decays by 0.94 a cycle (0.94,
  // 0.8836, 0.830584), so no kick is seen there.
  s.feed(kReportPassage);
  testing::internal::CaptureStdout();
  s.sbe->log_report(true);
  const std::string out = testing::internal::GetCapturedStdout();
  // The match is exact, so a change to the wording, spacing or figures of the report needs the
  // golden file changed with it.
  EXPECT_EQ(out, read_file(std::string(COACH_TEST_DATA) + "/sbe/report_golden.txt"));
  int lines = 0;
  for (char ch : out) lines += ch == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 28);
}

TEST(Report, WithoutTheFlagTheDefaultSettingsWriteNothing) {
  Sbe_Scenario s;
  s.feed(kReportPassage);
  testing::internal::CaptureStdout();
  // The same passage is fed as above, so the silence does not come from a lack of data.
  s.sbe->log_report(false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
