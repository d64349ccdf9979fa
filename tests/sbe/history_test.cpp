// The ball history of the statistics: who has the ball, the kick test, the
// handler-change test, aging, and views that repeat a cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sbe_fixture.h"

namespace {

// Feeds hand-made views to a fresh Sbe_Scenario and checks what the estimator reads from its ball
// history, where entry 0 is the latest view and higher indices are older. Kick and handler-change
// cases feed an earlier view and then the deciding one, while the handler itself follows from a
// single view. The later tests pin the storage: its length, its default entries, and the skipping
// of a repeated cycle other than 0.
struct Kick_Case {
  const char* name;
  bool first_cycle;    // only one view: entry 1 is the default state
  float pvx, pvy;      // velocity in the earlier view
  float cvx, cvy;      // velocity in the latest view
  bool kicked;
};

// An untouched ball keeps 0.94 of its velocity per cycle, so (2, -1) becomes (1.88, -0.94). The
// tolerance is not a fixed amount: 0.04 off the expected velocity passes as noise for a ball that
// moved at 1, while 0.01 from rest is already a kick.
TEST(KickTest, VelocityChangeBeyondTheBallNoise) {
  const Kick_Case cases[] = {
      {"first cycle, ball at rest", true, 0, 0, 0, 0, false},
      {"first cycle, ball moving", true, 0, 0, 0.5f, 0, true},
      {"at rest, then moving a little", false, 0, 0, 0.01f, 0, true},
      {"at rest, stays at rest", false, 0, 0, 0, 0, false},
      {"rolling untouched, 0.94 exactly", false, 1, 0, 0.94f, 0, false},
      {"rolling untouched, both components", false, 2, -1, 1.88f, -0.94f, false},
      {"sideways push beyond 0.047", false, 1, 0, 0.94f, 0.05f, true},
      {"sideways drift within 0.047", false, 1, 0, 0.94f, 0.04f, false},
      {"slowed down hard", false, 1, 0, 0.5f, 0, true},
      {"turned back", false, 1, 0, -0.94f, 0, true},
  };
  for (const Kick_Case& c : cases) {
    Sbe_Scenario s;
    // With first_cycle set, pvx and pvy go unused and the view of cycle 2 is compared with a
    // default entry.
    if (!c.first_cycle) s.feed({1, "play_on", 10, 10, c.pvx, c.pvy, {}});
    s.feed({2, "play_on", 10, 10, c.cvx, c.cvy, {}});
    EXPECT_EQ(s.sbe->is_ball_kicked(), c.kicked) << c.name;
    // The test reads only the history: asking again gives the same answer.
    EXPECT_EQ(s.sbe->is_ball_kicked(), c.kicked) << c.name;
  }
}

struct Handler_Case {
  const char* name;
  std::vector<View_Player> players;  // the ball is at (0, 0)
  int handler, ours, theirs;
};

TEST(Handlers, LowestUniformWithinKickableAreaOfEachTeam) {
  const float reach = TConfig().kickable_area;  // 1.085 with the defaults
  // The next float above reach: together the two cases show that the limit itself still counts as
  // in reach.
  const float beyond = std::nextafter(reach, 2.0f);
  const Handler_Case cases[] = {
      {"nobody near", {O(4, 5, 5), T(2, -3, 0)}, handler_nobody, 0, 0},
      {"two of ours in reach: lowest wins", {O(7, 0.5f, 0), O(3, 0, 0.9f)}, handler_ours, 3, 0},
      {"lowest wins over the nearest", {O(9, 0, 0), O(5, 1.0f, 0)}, handler_ours, 5, 0},
      {"exactly at kickable_area", {O(6, reach, 0)}, handler_ours, 6, 0},
      {"just beyond kickable_area", {O(6, beyond, 0)}, handler_nobody, 0, 0},
      {"theirs only", {T(8, 0, 0.2f), T(5, -0.3f, 0)}, handler_theirs, 0, 5},
      {"both teams", {O(6, 0.5f, 0), T(2, -0.5f, 0), T(1, 3, 3)}, handler_both, 6, 2},
      {"goalie is no tie-break", {OG(1, 0.8f, 0), O(2, 0.1f, 0)}, handler_ours, 1, 0},
  };
  for (const Handler_Case& c : cases) {
    Sbe_Scenario s;
    s.feed({3, "play_on", 0, 0, 0, 0, c.players});
    const Ball_State b = s.sbe->get_ball_state(0);
    EXPECT_EQ(b.handler, c.handler) << c.name;
    EXPECT_EQ(b.our_handler, c.ours) << c.name;
    EXPECT_EQ(b.their_handler, c.theirs) << c.name;
  }
}

TEST(Handlers, UnseenPlayerIsNeverAHandler) {
  Sbe_Scenario s;
  s.feed({3, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f), T(2, 0.5f, 0)}});
  EXPECT_EQ(s.sbe->get_ball_state(0).handler, handler_both);
  // The next view no longer names them: their entries are cleared, at (0, 0)
  // right on the ball, but not seen.
  s.feed({4, nullptr, 0, 0, 0, 0, {O(9, 20, 20)}});
  EXPECT_EQ(s.sbe->get_ball_state(0).handler, handler_nobody);

  // A stale position left in an entry that is not seen counts no more.
  Sbe_Scenario direct;
  direct.feed_direct({5, "play_on", 0, 0, 0, 0, {}});
  // At 0.1 from the ball, well inside the reach of 1.085, only the cleared seen flag can rule
  // player 4 out.
  direct.info.teammates[4].pos = TPoint(0.1f, 0);
  direct.info.teammates[4].seen = false;
  // The cycle has to move on: a second update for cycle 5 would be skipped, and the old entry
  // would give handler_nobody without the seen flag being tested.
  direct.cycle = 6;
  direct.sbe->update_behavior_model();
  EXPECT_EQ(direct.sbe->get_ball_state(0).handler, handler_nobody);
}

struct Change_Case {
  const char* name;
  std::vector<View_Player> before, after;
  bool changed;
};

// A change is a different handler value, or another uniform number while the same single team has
// the ball. A contested ball that stays contested is no change, even when both players differ.
TEST(Handlers, ChangeOfHandler) {
  const Change_Case cases[] = {
      {"nobody to ours", {}, {O(4, 0, 0.5f)}, true},
      {"ours to nobody", {O(4, 0, 0.5f)}, {}, true},
      {"same player of ours", {O(4, 0, 0.5f)}, {O(4, 0.3f, 0)}, false},
      {"another player of ours", {O(4, 0, 0.5f)}, {O(9, 0, 0.5f)}, true},
      {"another player of theirs", {T(2, 0, 0.5f)}, {T(3, 0, 0.5f)}, true},
      {"ours to theirs", {O(4, 0, 0.5f)}, {T(4, 0, 0.5f)}, true},
      {"both to both, other players", {O(3, 0, 0.5f), T(5, 0.5f, 0)}, {O(4, 0, 0.5f), T(6, 0.5f, 0)}, false},
      {"nobody to nobody", {}, {}, false},
  };
  for (const Change_Case& c : cases) {
    Sbe_Scenario s;
    s.feed({1, "play_on", 0, 0, 0, 0, c.before});
    s.feed({2, nullptr, 0, 0, 0, 0, c.after});
    EXPECT_EQ(s.sbe->is_normal_change_of_ball_handler(), c.changed) << c.name;
  }
}

TEST(History, AgesOneEntryPerCycleAndKeepsFifty) {
  Sbe_Scenario s;
  for (int cycle = 1; cycle <= 60; ++cycle)
    s.feed({cycle, cycle == 1 ? "play_on" : nullptr, static_cast<float>(cycle), 0, 0, 0, {}});
  // Sixty views leave cycles 60 down to 11: entry 49 is cycle 11, and the ten oldest have dropped
  // out.
  for (int k = 0; k < kBallHistorySize; ++k) {
    const Ball_State b = s.sbe->get_ball_state(k);
    EXPECT_FALSE(b.empty);
    EXPECT_EQ(b.cycle, 60 - k);
    EXPECT_EQ(b.pos.x, static_cast<float>(60 - k));
    EXPECT_EQ(b.play_mode, play_on);
  }
  // An index outside 0 to 49 yields an empty default state instead of an error; 50 is the first
  // one past the end.
  for (int k : {-1, 50, 1000}) {
    const Ball_State b = s.sbe->get_ball_state(k);
    EXPECT_TRUE(b.empty) << k;
    EXPECT_EQ(b.handler, handler_nobody) << k;
  }
}

TEST(History, FreshEstimatorHoldsOnlyDefaults) {
  Sbe_Scenario s;
  s.feed({7, nullptr, 1, 2, 0, 0, {}});
  EXPECT_FALSE(s.sbe->get_ball_state(0).empty);
  EXPECT_EQ(s.sbe->get_ball_state(0).pos, TPoint(1, 2));
  for (int k = 1; k < kBallHistorySize; ++k) EXPECT_TRUE(s.sbe->get_ball_state(k).empty) << k;
}

TEST(History, SecondViewOfTheSameCycleChangesNothing) {
  Sbe_Scenario s;
  s.feed({10, "play_on", 0, 0, 0, 0, {O(4, 0, 0.5f)}});
  s.feed({11, nullptr, 1, 0, 1, 0, {O(4, 0, 0.5f)}});  // kicked away: a pass opens
  ASSERT_TRUE(s.sbe->pass_pending);
  // Same cycle again, now with the ball at our 9: nothing is aged or counted.
  s.feed({11, nullptr, 1.5f, 0, 0.94f, 0, {O(9, 1.5f, 0.5f)}});
  // Had this view been processed, the ball at 9 would have closed the pass, giving pass_count 1
  // and kickabled 2.
  EXPECT_TRUE(s.sbe->pass_pending);
  EXPECT_EQ(s.sbe->get_ball_state(0).pos, TPoint(1, 0));
  EXPECT_EQ(s.sbe->get_ball_state(1).cycle, 10);
  EXPECT_TRUE(s.sbe->get_ball_state(2).empty);
  EXPECT_EQ(s.sbe->our_stats.kickabled(), 1);
  EXPECT_EQ(s.sbe->our_stats.pass_count(), 0);
}

// Cycle 0 is exempt from the repeat check, so three views with the same number fill three entries,
// newest first.
TEST(History, ViewsOfCycleZeroAreProcessedEachTime) {
  Sbe_Scenario s;
  s.feed({0, nullptr, 1, 0, 0, 0, {}});
  s.feed({0, nullptr, 2, 0, 0, 0, {}});
  s.feed({0, nullptr, 3, 0, 0, 0, {}});
  EXPECT_EQ(s.sbe->get_ball_state(0).pos, TPoint(3, 0));
  EXPECT_EQ(s.sbe->get_ball_state(1).pos, TPoint(2, 0));
  EXPECT_EQ(s.sbe->get_ball_state(2).pos, TPoint(1, 0));
  EXPECT_TRUE(s.sbe->get_ball_state(3).empty);
}

}  // namespace
