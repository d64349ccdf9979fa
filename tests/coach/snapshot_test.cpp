// The field snapshot: when it is taken, who is in it and in which order.
#include <gtest/gtest.h>

#include <vector>

#include "coach_fixture.h"

namespace {

// Only the first tm_count entries of tm_uni are filled by the snapshot, so the copy stops there; a
// count of 0 gives an empty list.
std::vector<int> our_list(const Coach2002::TKolvado_Coach& c) { return {c.tm_uni, c.tm_uni + c.tm_count}; }
std::vector<int> their_list(const Coach2002::TKolvado_Coach& c) { return {c.opp_uni, c.opp_uni + c.opp_count}; }

// Runs calls play_on views from cycle first on (step cycles apart), the ball
// at ball_x.
void open_play(Coach_Bench* bench, int first, int calls, float ball_x, int step = 1) {
  // The ball is set once and stays there for the views that follow. With step 0 the views repeat
  // one cycle, with step 1 they run on: 31 calls from 100 end at 130.
  bench->info->ball.pos = TPoint(ball_x, 5.0f);
  for (int i = 0; i < calls; ++i) bench->view(first + i * step, play_on);
}

struct Moment {
  const char* name;
  float ball_x;
  int calls;
  int first_cycle;
  int step;  // cycles between the calls
  bool taken;
};

// googletest finds this by the argument's type and prints the name of a failing case instead of
// its raw bytes.
void PrintTo(const Moment& c, std::ostream* out) { *out << c.name; }

class SnapshotMoment : public testing::TestWithParam<Moment> {};

TEST_P(SnapshotMoment, TakenOnlyWhenAllConditionsHold) {
  const Moment& m = GetParam();
  Coach_Bench bench;
  // One field player a side is enough: the count of ours then tells a filled snapshot (1) from
  // none (0).
  bench.place(true, 5, -10.0f);
  bench.place(false, 7, 10.0f);
  open_play(&bench, m.first_cycle, m.calls, m.ball_x, m.step);
  EXPECT_EQ(m.taken, bench.coach.snapshot_taken);
  EXPECT_EQ(m.taken ? 1 : 0, bench.coach.tm_count);
  // The snapshot carries the cycle of the view that completed the conditions, here the last one
  // sent: 100 + 30 * 1 = 130. Without a snapshot the field must still hold -990.
  EXPECT_EQ(m.taken ? m.first_cycle + (m.calls - 1) * m.step : -990, bench.coach.last_snapshot_cycle);
}

// The cases stand in pairs on both sides of a limit: x 9.9 against 10, 31 views against 30, cycle
// 11 against 10. The last case ends at 2147483617 + 30 = 2147483647, the largest 32-bit int, so
// one more call would overflow in open_play itself.
INSTANTIATE_TEST_SUITE_P(
    Conditions, SnapshotMoment,
    testing::Values(Moment{"ball_below_10_after_31_calls", 9.9f, 31, 100, 1, true},
                    Moment{"ball_at_10", 10.0f, 31, 100, 1, false},
                    Moment{"only_30_calls", 9.9f, 30, 100, 1, false},
                    Moment{"ball_far_in_the_left_half", -30.0f, 31, 100, 1, true},
                    // Views of one cycle in open play all count (the gate only
                    // holds back a stopped cycle): none before cycle 11.
                    Moment{"cycle_10", 9.9f, 40, 10, 0, false}, Moment{"cycle_11", 9.9f, 31, 11, 0, true},
                    // The largest times a view can carry: no difference of
                    // cycles may overflow.
                    Moment{"last_cycles_of_int", 0.0f, 31, 2147483617, 1, true}),
    [](const testing::TestParamInfo<Moment>& p) { return std::string(p.param.name); });

TEST(Snapshot, StoppedPlayRestartsTheCount) {
  Coach_Bench bench;
  open_play(&bench, 100, 20, 0.0f);
  bench.view(120, free_kick_l);
  // Cycles 121 to 150 give 30 views, one too few. Had the 20 views before the free kick still
  // counted, the snapshot would have come in this run.
  open_play(&bench, 121, 30, 0.0f);
  EXPECT_FALSE(bench.coach.snapshot_taken);
  open_play(&bench, 151, 1, 0.0f);
  EXPECT_TRUE(bench.coach.snapshot_taken);
}

TEST(Snapshot, LeavesOutGoaliesAndUnseenPlayers) {
  Coach_Bench bench;
  for (int u = 1; u <= 11; ++u) {
    // Ours stand from x -46 to -6 and theirs from 46 to 6 as the uniform grows, so both lists come
    // out in uniform order.
    bench.place(true, u, -50.0f + 4.0f * u, 0.0f, u == 1);
    bench.place(false, u, 50.0f - 4.0f * u, 0.0f, u == 1);
  }
  open_play(&bench, 100, 31, 0.0f);
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), our_list(bench.coach));
  EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), their_list(bench.coach));

  Coach_Bench partial;
  for (int u = 1; u <= 11; ++u) {
    // The goalie is known by his flag, not by his number: 3 is left out and 1 is listed.
    partial.place(true, u, -50.0f + 4.0f * u, 0.0f, u == 3);  // our goalie wears 3
    partial.place(false, u, 50.0f - 4.0f * u);
  }
  // The position set above remains; clearing seen alone must keep the player out.
  partial.info->teammates[7].seen = false;
  partial.info->opponents[2].seen = false;
  open_play(&partial, 100, 31, 0.0f);
  EXPECT_EQ((std::vector<int>{1, 2, 4, 5, 6, 8, 9, 10, 11}), our_list(partial.coach));
  EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11}), their_list(partial.coach))
      << "their goalie is not tagged, so he is a field player";
}

struct Ordering {
  const char* name;
  Team_Side side;
  bool ours;
  std::vector<std::pair<int, float>> players;  // uniform, x
  std::vector<int> expected;
};

void PrintTo(const Ordering& c, std::ostream* out) { *out << c.name; }

class SnapshotOrder : public testing::TestWithParam<Ordering> {};

TEST_P(SnapshotOrder, ListRunsFromTheTeamsOwnGoal) {
  const Ordering& o = GetParam();
  Coach_Bench bench;
  bench.info->side = o.side;
  // Each y is three times the uniform, so players with equal x still differ in position, and the
  // loop below notices a position left behind when the numbers are sorted.
  for (const auto& p : o.players) bench.place(o.ours, p.first, p.second, 3.0f * static_cast<float>(p.first));
  open_play(&bench, 100, 31, 0.0f);
  const Coach2002::TKolvado_Coach& c = bench.coach;
  EXPECT_EQ(o.expected, o.ours ? our_list(c) : their_list(c));
  // Positions move with their uniform numbers.
  const int count = o.ours ? c.tm_count : c.opp_count;
  for (int i = 0; i < count; ++i) {
    const int u = o.ours ? c.tm_uni[i] : c.opp_uni[i];
    const TPoint at = o.ours ? c.tm_pos[i] : c.opp_pos[i];
    const TPoint was = o.ours ? bench.info->teammates[u].pos : bench.info->opponents[u].pos;
    EXPECT_EQ(was, at) << "entry " << i;
  }
}

// Their goal is opposite ours, so with us on the left their list runs from high x to low. The tie
// at x 20 turns round with the direction: 7 before 5 there, 5 before 7 with us on the right.
INSTANTIATE_TEST_SUITE_P(
    Examples, SnapshotOrder,
    testing::Values(Ordering{"ours_on_the_right", side_right, true, {{2, 10.0f}, {3, 30.0f}, {4, -20.0f}}, {3, 2, 4}},
                    Ordering{"ours_on_the_left", side_left, true, {{2, 10.0f}, {3, 30.0f}, {4, -20.0f}}, {4, 2, 3}},
                    Ordering{"theirs_equal_x_keep_uniform_order", side_left, false,
                             {{5, 20.0f}, {6, 40.0f}, {7, 20.0f}}, {6, 7, 5}},
                    Ordering{"theirs_with_us_on_the_right", side_right, false,
                             {{5, 20.0f}, {6, 40.0f}, {7, 20.0f}}, {5, 7, 6}},
                    Ordering{"ours_reversed_input", side_left, true,
                             {{2, 40.0f}, {3, 30.0f}, {4, 20.0f}, {5, 10.0f}, {6, 0.0f}, {7, -10.0f}},
                             {7, 6, 5, 4, 3, 2}}),
    [](const testing::TestParamInfo<Ordering>& p) { return std::string(p.param.name); });

TEST(Snapshot, OnlyOnePerRun) {
  Coach_Bench bench;
  bench.place(true, 2, -10.0f);
  bench.place(true, 3, -20.0f);
  open_play(&bench, 100, 31, 0.0f);
  ASSERT_TRUE(bench.coach.snapshot_taken);
  EXPECT_EQ((std::vector<int>{3, 2}), our_list(bench.coach));

  bench.place(true, 2, -30.0f);
  bench.place(true, 4, -40.0f);
  bench.view(2000, free_kick_l);
  // These 40 views would meet the conditions again after the stop. A second snapshot would list 4,
  // 2, 3, begin at x -40 and carry cycle 2031.
  open_play(&bench, 2001, 40, 0.0f);
  EXPECT_EQ((std::vector<int>{3, 2}), our_list(bench.coach));
  EXPECT_EQ(-20.0f, bench.coach.tm_pos[0].x);
  EXPECT_EQ(130, bench.coach.last_snapshot_cycle);
}

}  // namespace
