// The advice policy as a table of scenarios: each runs a few views of stopped
// or running play through the coach and compares everything said, step by
// step, with a golden transcript under tests/coach/data/. The same table runs
// once more through the core's say command to a stand-in server socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coach_fixture.h"
#include "core/core.h"
#include "stand_in.h"

namespace {

// One view of the game as the coach gets it. Scores are ours and theirs, not left and right, so
// they read the same whichever side the scenario plays. our_last_goal_cycle is not shown in the
// transcript's headings.
struct Step {
  int cycle;
  Play_Mode mode;
  int our_score;
  int their_score;
  int our_last_goal_cycle;
};

// Which player lists prepare gives the coach before the first step; no_snapshot gives none at all.
enum Lists { no_snapshot, ten_each, ten_vs_two, ten_vs_none };

// One row of the table. The name becomes part of the GoogleTest name, so it must be unique and
// hold only letters, digits and underscores. golden is the transcript that both parameterized
// tests compare with.
struct Scenario {
  const char* name;
  Team_Side side;
  Lists lists;
  int offense_rule_count;  // -1: as constructed
  std::vector<Step> steps;
  const char* golden;
};

// Looks the name up by the enum's numeric value, so the list must follow the order of Play_Mode
// from 0. Its 14 names cover values 0 to 13, and nothing checks the range.
const char* mode_name(Play_Mode mode) {
  static const char* const names[] = {"before_kick_off", "corner_kick_l", "corner_kick_r", "free_kick_l",
                                      "free_kick_r",     "goal_kick_l",   "goal_kick_r",   "kick_in_l",
                                      "kick_in_r",       "kick_off_l",    "kick_off_r",    "play_on",
                                      "time_over",       "other_mode"};
  return names[mode];
}

// Heads a step in the transcript, for example "== 800 kick_off_l 0:1". It is written even when the
// coach says nothing, so a silent step shows as a heading with no text below it.
std::string heading(const Step& step) {
  return "== " + std::to_string(step.cycle) + " " + mode_name(step.mode) + " " + std::to_string(step.our_score) +
         ":" + std::to_string(step.their_score);
}

// The steps of a scenario share one coach, so their order matters: what an early step changes is
// still there for the later ones. Several rows sit on either side of a limit, such as cycles 5000
// and 5001, or 3000 and 3001 after our goal at 1000. Some repeat a cycle to show what a second
// view of it does.
const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> table = {
      {"before_snapshot", side_left, no_snapshot, -1,
       {{800, kick_off_l, 0, 1, 0}, {5001, free_kick_r, 0, 1, 0}},
       "before_snapshot.txt"},
      {"left_two_goals_against", side_left, ten_each, -1,
       {{800, play_on, 0, 1, 0},
        {800, kick_off_l, 0, 1, 0},
        {800, kick_off_l, 0, 1, 0},
        {801, play_on, 0, 1, 0},
        {1500, kick_off_l, 0, 2, 0},
        {1600, free_kick_l, 0, 2, 0}},
       "left_two_goals_against.txt"},
      {"right_goal_against_then_late_lead", side_right, ten_each, -1,
       {{800, kick_off_r, 0, 1, 0},
        {5001, kick_off_l, 2, 1, 4990},
        {5002, free_kick_l, 2, 1, 4990},
        {5003, goal_kick_r, 2, 1, 4990},
        {5004, corner_kick_l, 2, 1, 4990}},
       "right_goal_against_then_late_lead.txt"},
      {"we_score_at_1000", side_left, ten_each, -1,
       {{1000, kick_off_r, 1, 0, 1000},
        {2000, free_kick_l, 1, 0, 1000},
        {3000, free_kick_l, 1, 0, 1000},
        {3001, free_kick_l, 1, 0, 1000},
        {3002, kick_in_r, 1, 0, 1000}},
       "we_score_at_1000.txt"},
      {"late_game_5000_vs_5001", side_left, ten_each, -1,
       {{900, kick_off_l, 0, 1, 0},
        {5000, free_kick_l, 0, 1, 0},
        {5001, free_kick_l, 0, 1, 0},
        {5001, free_kick_l, 0, 1, 0},
        {5002, play_on, 0, 1, 0},
        {5003, goal_kick_l, 0, 1, 0},
        {5004, kick_off_r, 1, 1, 5004}},
       "late_game_5000_vs_5001.txt"},
      {"offense_rule_count_10", side_left, ten_each, 9,
       {{5001, free_kick_l, 1, 0, 100}, {5002, free_kick_l, 1, 0, 100}},
       "offense_rule_count_10.txt"},
      {"fewer_opponents", side_left, ten_vs_two, -1,
       {{800, kick_off_l, 0, 1, 0}, {900, kick_off_l, 0, 2, 0}},
       "fewer_opponents.txt"},
      {"no_opponents", side_left, ten_vs_none, -1, {{800, kick_off_l, 0, 1, 0}}, "no_opponents.txt"},
      {"play_on_silent", side_left, ten_each, -1,
       {{800, play_on, 0, 1, 0}, {900, play_on, 0, 2, 0}, {5001, play_on, 1, 0, 5000}, {5002, play_on, 3, 0, 5000}},
       "play_on_silent.txt"},
  };
  return table;
}

// Sets up what holds for the whole scenario; apply changes the rest at each step. It takes plain
// pointers so that the bench and the real core can share it.
void prepare(const Scenario& s, Coach2002::TKolvado_Coach* coach, TInfo* info) {
  info->side = s.side;
  if (s.lists == ten_each) set_lists(coach, our_ten(), their_ten());
  if (s.lists == ten_vs_two) set_lists(coach, our_ten(), {8, 9});
  // An empty opponent list is still handed over, which is a different case from no_snapshot, where
  // set_lists is never called.
  if (s.lists == ten_vs_none) set_lists(coach, our_ten(), {});
  // 0 is a valid count, so only a negative value leaves the coach's own.
  if (s.offense_rule_count >= 0) coach->offense_rule_count = s.offense_rule_count;
}

// Must run before process(), which works on these values. The cycle has its own pointer because it
// is kept outside TInfo.
void apply(const Step& step, TInfo* info, int* cycle) {
  *cycle = step.cycle;
  info->play_mode = step.mode;
  info->our_score = step.our_score;
  info->their_score = step.their_score;
  info->our_last_goal_cycle = step.our_last_goal_cycle;
}

// Makes one string of the lines, so that a failing comparison shows the whole transcript as a diff
// and not just the first differing line.
std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// GoogleTest finds this through the parameter's type and prints the scenario's name; otherwise it
// would fall back to dumping the struct's bytes.
void PrintTo(const Scenario& c, std::ostream* out) { *out << c.name; }

class AdviceScenario : public testing::TestWithParam<Scenario> {};

TEST_P(AdviceScenario, SaysTheGoldenTexts) {
  const Scenario& s = GetParam();
  Coach_Bench bench;
  prepare(s, &bench.coach, bench.info.get());
  std::vector<std::string> transcript;
  for (const Step& step : s.steps) {
    transcript.push_back(heading(step));
    // Cleared at each step so that a text is listed once, under the step that caused it. The coach
    // itself is not reset.
    bench.said.clear();
    apply(step, bench.info.get(), &bench.cycle);
    bench.coach.process();
    for (const std::string& text : bench.said) transcript.push_back(escape_text(text));
  }
  EXPECT_EQ(join(golden_lines(s.golden)), join(transcript)) << s.golden;
}

// The same steps through the core's say command: each text must arrive at the
// server as "(say TEXT)" and its zero byte, one datagram per text, in order.
TEST_P(AdviceScenario, ArrivesAtTheServerAsSayDatagrams) {
  const Scenario& s = GetParam();
  // The server comes first because the link needs its port before init_connection.
  StandInServer server;
  TTransfer link;
  std::snprintf(link.host, sizeof link.host, "127.0.0.1");
  link.port = server.port();
  link.init_connection();
  ASSERT_GE(link.sock, 0);
  TCore core(&link);
  prepare(s, &core.coach, core.info);
  std::vector<std::string> transcript;
  for (const Step& step : s.steps) {
    transcript.push_back(heading(step));
    apply(step, core.info, &core.cycle);
    core.coach.process();
    Datagram d;
    // Reads until no further datagram comes within the wait, so the texts of one step are
    // collected before the next step begins and land under the right heading.
    while (server.receive(&d, 0.05)) {
      // Seven bytes are the least possible: five for "(say ", one for the closing bracket and one
      // for the zero byte. Checking this first makes the accesses below valid.
      ASSERT_GE(d.bytes.size(), 7u);
      EXPECT_EQ('\0', d.bytes.back());
      EXPECT_EQ(d.text().size() + 1, d.bytes.size()) << "one zero byte, at the end";
      const std::string text = d.text();
      ASSERT_EQ("(say ", text.substr(0, 5));
      ASSERT_EQ(')', text.back());
      // Cuts off the five characters in front and the bracket behind: "(say abc)" has 9
      // characters, so 9 - 6 = 3 are taken from position 5.
      transcript.push_back(escape_text(text.substr(5, text.size() - 6)));
    }
  }
  link.close_connection();
  // The golden file is the one used by SaysTheGoldenTexts, so the texts must be the same on both
  // ways.
  EXPECT_EQ(join(golden_lines(s.golden)), join(transcript)) << s.golden;
}

// Runs both tests above for each row, with the row's name at the end of the test's name, so a
// single scenario can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Golden, AdviceScenario, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

// The log lines of one call that answers our goal, in their order.
TEST(AdviceLog, OneAnsweringCallLogsInOrder) {
  Coach_Bench bench;
  bench.config.print_on_screen = true;
  set_lists(&bench.coach, our_ten(), their_ten());
  bench.info->our_score = 1;
  bench.info->our_last_goal_cycle = 1000;
  // Capture starts after the lists are set, so only the output of the one view is compared.
  testing::internal::CaptureStdout();
  // 3001 is 2001 cycles after our goal at 1000, the first cycle at which the coach answers it.
  bench.view(3001, free_kick_l);
  const std::string out = testing::internal::GetCapturedStdout();
  std::string expected =
      "The result is:\n\t      our 1\n\t      opp 0\nSnapshot taken\n\topp_count 10\n\ttm_count 10\n";
  for (int u : their_ten()) expected += "    oppuni: " + std::to_string(u) + "\n";
  for (int u : our_ten()) expected += "    tmuni: " + std::to_string(u) + "\n";
  expected += "prev_goal_diff: 0\ncurrent_goal_diff: 1\nwe are winning!!!\nMaking formation more offensive 4\n";
  EXPECT_EQ(expected, out);
}

// A second view of a stopped cycle does nothing at all, the snapshot step
// and the logs included.
TEST(AdviceGate, SecondViewOfAStoppedCycleIsIgnored) {
  Coach_Bench bench;
  bench.config.print_on_screen = true;
  bench.view(40, free_kick_l);
  EXPECT_EQ(40, bench.coach.get_last_contact_time());
  testing::internal::CaptureStdout();
  // The mode differs but the cycle is still 40, so the view must be dropped before the play-on
  // count or a log line is reached.
  bench.view(40, play_on);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(0, bench.coach.play_on_cycles);
  bench.view(41, play_on);
  EXPECT_EQ(1, bench.coach.play_on_cycles);
  EXPECT_EQ(40, bench.coach.get_last_contact_time()) << "only stopped play is a contact";
}

// Our goal and the next stoppage at opposite ends of the times a view can
// carry: the wait after our goal is measured without overflow.
TEST(AdviceAfterOurGoal, ExtremeCyclesAreMeasuredWithoutOverflow) {
  struct Case {
    const char* name;
    int goal_cycle;
    int stop_cycle;
    bool answered;
  };
  // The answer comes only when more than 2000 cycles have passed. In the first two cases the
  // difference does not fit an int: wrapped to 32 bits, the first would come out as 1 and the
  // second as a negative number, which would wrongly mean no answer. The last two check the exact
  // limit at the lowest cycle.
  const Case cases[] = {
      {"stop long before the goal", 2147483647, -2147483648, false},
      {"stop long after the goal", -2147483648, 5000, true},
      {"stop 2000 after the goal", -2147483648, -2147481648, false},
      {"stop 2001 after the goal", -2147483648, -2147481647, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bench for each case, so that prev_our_score starts afresh and no earlier answer
    // carries over.
    Coach_Bench bench;
    set_lists(&bench.coach, our_ten(), their_ten());
    bench.info->our_score = 1;
    bench.info->our_last_goal_cycle = c.goal_cycle;
    bench.view(c.stop_cycle, kick_off_r);
    EXPECT_EQ(c.answered, !bench.said.empty());
    // Our score is taken over as the previous one only when the goal was answered; after a stop
    // that is too early it stays 0.
    EXPECT_EQ(c.answered ? 1 : 0, bench.coach.prev_our_score);
  }
}

}  // namespace
