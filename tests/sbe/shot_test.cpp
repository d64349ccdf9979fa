// Shots: whether the untouched ball would reach a goal, whether it heads
// between the posts, whether the direction suits the kicking team, and how a
// pending shot ends (goal, goal kick, offside, goalie, or rewritten as a pass).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sbe_fixture.h"

namespace {

struct Reach_Case {
  float x, y, vx, vy;
  int goal;
};

TEST(Shots, ReachOfTheUntouchedBall) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Reach_Case cases[] = {
      {30, 0, 2.5f, 0, 1},     // x about 47.8 after 9 steps
      {30, 0, 1.0f, 0, 0},     // slows to 0.1 at about 45.1
      {20, 0, 2.0f, 0, 1},     // 27 steps
      {40, 30, 1.5f, 1.0f, 0}, // over the side line after 5 steps, though x would pass 47
      {-30, 0, -2.5f, 0, -1},  // the same towards the other goal
      {-20, 0, -2.0f, 0, -1},
      {40, 33, 0.3f, 0, 0},    // slows before 47
      {47, 33.5f, 0.2f, 0, 1}, // in the goal strip at once, near the side line
      {0, 0, 0, 0, 0},         // at rest
      {0, 0, 0.1f, 0, 0},      // speed 0.1 counts as stopped
      {50, 0, nan, nan, 0},    // no number: no goal, and the walk ends
      {50, 0, std::numeric_limits<float>::infinity(), 0, 0},
  };
  for (const Reach_Case& c : cases) {
    Sbe_Scenario s;
    s.feed_direct({1, "play_on", c.x, c.y, c.vx, c.vy, {}});
    EXPECT_EQ(s.sbe->can_ball_reach_goal_with_buffer(s.config.pitch_width / 2, s.config.goal_area_length), c.goal)
        << c.x << "," << c.y << " v " << c.vx << "," << c.vy;
  }
}

TEST(Shots, ReachThroughTheParser) {
  Sbe_Scenario s;
  s.feed({1, "play_on", 30, 0, 2.5f, 0, {}});
  EXPECT_EQ(s.sbe->can_ball_reach_goal_with_buffer(34, 5.5f), 1);
}

struct Direction_Case {
  float kx, ky;   // where the ball was kicked
  float degrees;  // direction of the ball afterwards
  int goal;
  bool valid;
};

TEST(Shots, DirectionWithinTheGoalMouthAndSixDegrees) {
  const Direction_Case cases[] = {
      // From (40, 0) the posts of the goal at +52.5 are seen at -29.28 and 29.28.
      {40, 0, 0, 1, true},
      {40, 0, 35.0f, 1, true},
      {40, 0, -35.0f, 1, true},
      {40, 0, 36.0f, 1, false},
      {40, 0, -36.0f, 1, false},
      {40, 0, 180.0f, 1, false},
      // From (-40, 0) the posts of the goal at -52.5 are at -150.72 and 150.72.
      {-40, 0, 180.0f, -1, true},
      {-40, 0, 145.0f, -1, true},
      {-40, 0, -145.0f, -1, true},
      {-40, 0, 144.0f, -1, false},
      {-40, 0, -144.0f, -1, false},
      {-40, 0, 0, -1, false},
      {40, 0, 0, 0, false},  // no goal
  };
  for (const Direction_Case& c : cases) {
    Sbe_Scenario s;
    const float r = c.degrees * 3.14159265f / 180.0f;
    s.feed({1, "play_on", c.kx, c.ky, 0, 0, {}});
    s.feed({2, nullptr, c.kx + std::cos(r), c.ky + std::sin(r), std::cos(r), std::sin(r), {}});
    EXPECT_EQ(s.sbe->is_valid_shoot_direction(6, c.goal), c.valid) << c.kx << " " << c.degrees;
  }
}

struct Own_Goal_Case {
  const char* name;
  Team_Side side;
  std::vector<View_Player> before;  // ball at (x, 0) with these players
  float x, vx;                      // then the ball at x moving with vx
  bool fits;
};

TEST(Shots, DirectionFitsTheTeam) {
  const Own_Goal_Case cases[] = {
      {"left, ours, forwards", side_left, {O(4, 0, 0.5f)}, 10, 1, true},
      {"left, ours, backwards", side_left, {O(4, 0, 0.5f)}, 10, -1, false},
      {"left, theirs, towards -x", side_left, {T(4, 0, 0.5f)}, 10, -1, true},
      {"left, theirs, towards +x", side_left, {T(4, 0, 0.5f)}, 10, 1, false},
      {"right, ours, towards -x", side_right, {O(4, 0, 0.5f)}, 10, -1, true},
      {"right, ours, towards +x", side_right, {O(4, 0, 0.5f)}, 10, 1, false},
      {"right, theirs, towards +x", side_right, {T(4, 0, 0.5f)}, 10, 1, true},
      {"left, both, own half towards own goal", side_left, {O(4, 0, 0.5f), T(2, 0.5f, 0)}, -20, -1, true},
      {"right, both, own half towards own goal", side_right, {O(4, 0, 0.5f), T(2, 0.5f, 0)}, -20, -1, true},
      {"left, both, away from the near goal", side_left, {O(4, 0, 0.5f), T(2, 0.5f, 0)}, 20, -1, false},
      {"nobody", side_left, {}, 10, 1, false},
  };
  for (const Own_Goal_Case& c : cases) {
    Sbe_Scenario s(c.side);
    s.feed({1, "play_on", 0, 0, 0, 0, c.before});
    s.feed({2, nullptr, c.x, 0, c.vx, 0, {}});
    EXPECT_EQ(s.sbe->is_not_an_own_goal(), c.fits) << c.name;
  }
}

// Cycles 1 and 2: our 9 shoots from (40, 0) at the goal at +52.5 (we play on
// the left); the ball is at (44.85, 0) in cycle 3.
std::vector<View_Row> our_shot() {
  return {{1, "play_on", 40, 0, 0, 0, {O(9, 40, 0.5f)}}, {2, nullptr, 42.5f, 0, 2.5f, 0, {O(9, 40, 0.5f)}}};
}

struct Resolution_Case {
  const char* name;
  View_Row next;  // cycle 3
  int outcome;    // of the shot; -2 when the record is gone
  bool pending;
  int goaled, caught;  // our counters
};

TEST(Shots, HowAPendingShotEnds) {
  const int gone = -2;
  const Resolution_Case cases[] = {
      {"goal", {3, "goal_l_1", 44.85f, 0, 2.35f, 0, {}}, shoot_goaled, false, 1, 0},
      {"goal announced for the other goal", {3, "goal_r_1", 44.85f, 0, 2.35f, 0, {}}, shoot_goaled, false, 1, 0},
      {"goal kick", {3, "goal_kick_r", 52, 3, 0, 0, {}}, shoot_missed, false, 0, 0},
      {"offside", {3, "offside_l", 44.85f, 0, 2.35f, 0, {}}, shoot_offside, false, 0, 0},
      {"their goalie has it, no kick", {3, nullptr, 44.85f, 0, 2.35f, 0, {TG(1, 45, 0.3f)}}, shoot_caught, false, 0, 1},
      {"their goalie numbered 5", {3, nullptr, 44.85f, 0, 2.35f, 0, {TG(5, 45, 0.3f)}}, shoot_caught, false, 0, 1},
      {"our goalie has it", {3, nullptr, 44.85f, 0, 2.35f, 0, {OG(1, 45, 0.3f)}}, shoot_caught, false, 0, 1},
      {"their field player, no kick", {3, nullptr, 44.85f, 0, 2.35f, 0, {T(4, 45, 0.3f)}}, shoot_unresolved, true, 0, 0},
      {"both teams, kicked", {3, nullptr, 44.85f, 0, -1, 0, {T(4, 45, 0.3f), O(7, 45, -0.3f)}}, gone, false, 0, 0},
      {"both teams, no kick", {3, nullptr, 44.85f, 0, 2.35f, 0, {T(4, 45, 0.3f), O(7, 45, -0.3f)}}, shoot_unresolved,
       true, 0, 0},
      {"nobody", {3, nullptr, 44.85f, 0, 2.35f, 0, {}}, shoot_unresolved, true, 0, 0},
      {"throw-in", {3, "kick_in_r", 44.85f, 34, 0, 0, {}}, shoot_unresolved, true, 0, 0},
  };
  for (const Resolution_Case& c : cases) {
    Sbe_Scenario s;
    s.feed(our_shot());
    ASSERT_TRUE(s.sbe->shoot_pending) << c.name;
    ASSERT_EQ(s.sbe->shoot_goal, 1) << c.name;
    ASSERT_FALSE(s.sbe->pass_pending) << c.name;
    s.feed(c.next);
    const Player_Info& nine = s.sbe->our_players[9];
    const Shoot_Info* shot = nine.get_shoot(0);
    EXPECT_EQ(shot == nullptr ? gone : shot->outcome, c.outcome) << c.name;
    EXPECT_EQ(nine.get_shoot_count(), shot == nullptr ? 0 : 1) << c.name;
    EXPECT_EQ(s.sbe->shoot_pending, c.pending) << c.name;
    EXPECT_EQ(s.sbe->shoot_goal, c.pending ? 1 : 0) << c.name;
    EXPECT_EQ(s.sbe->our_stats.goaled_shoot_count(), c.goaled) << c.name;
    EXPECT_EQ(s.sbe->our_stats.caught_shoot_count(), c.caught) << c.name;
    EXPECT_EQ(s.sbe->their_stats.goaled_shoot_count() + s.sbe->their_stats.caught_shoot_count(), 0) << c.name;
    if (shot != nullptr && !c.pending) {
      EXPECT_EQ(shot->get_end_point(), TPoint(c.next.bx, c.next.by)) << c.name;
    }
    EXPECT_EQ(s.sbe->our_stats.pass_count(), 0) << c.name;
  }
}

TEST(Shots, RecordOfAShot) {
  Sbe_Scenario s;
  s.feed(our_shot());
  const Shoot_Info* shot = s.sbe->our_players[9].get_shoot(0);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(s.sbe->current_shoot, shot);
  EXPECT_EQ(shot->get_shooter_uniform(), 9);
  EXPECT_EQ(shot->get_shooter(), &s.sbe->our_players[9]);
  EXPECT_EQ(shot->get_start_point(), TPoint(40, 0));
  EXPECT_EQ(shot->get_start_grid().get_grid_index(), 6 * 9 + 8);  // q = (92.5, 34): column 8, row 7
  EXPECT_EQ(shot->cycle, 2);
  EXPECT_EQ(shot->index(), 1);
  // A shot opens no pass.
  EXPECT_EQ(s.sbe->our_players[9].get_sent_passes_count(), 0);
}

TEST(Shots, TheirShotFromTheRightSide) {
  Sbe_Scenario s(side_right);  // we defend the goal at +52.5: they attack it
  s.feed({{1, "play_on", 40, 0, 0, 0, {T(9, 40, 0.5f)}},
          {2, nullptr, 42.5f, 0, 2.5f, 0, {T(9, 40, 0.5f)}},
          {3, "goal_r_1", 44.85f, 0, 2.35f, 0, {}}});
  EXPECT_EQ(s.sbe->their_players[9].get_shoot_count(), 1);
  EXPECT_EQ(s.sbe->their_stats.goaled_shoot_count(), 1);
  EXPECT_EQ(s.sbe->our_stats.goaled_shoot_count(), 0);
}

TEST(Shots, TheirShotCaughtByOurGoalieWithoutAKick) {
  Sbe_Scenario s;
  s.feed({{1, "play_on", -40, 0, 0, 0, {T(9, -40, 0.5f)}},
          {2, nullptr, -42.5f, 0, -2.5f, 0, {T(9, -40, 0.5f)}},
          {3, nullptr, -44.85f, 0, -2.35f, 0, {OG(1, -45, 0.3f)}}});
  EXPECT_EQ(s.sbe->their_stats.caught_shoot_count(), 1);
  EXPECT_EQ(s.sbe->their_players[9].get_shoot(0)->outcome, shoot_caught);
  EXPECT_FALSE(s.sbe->shoot_pending);
}

struct Shooter_Case {
  const char* name;
  Team_Side side;
  bool kicker_ours;
  float dir;  // +1: kicked from (40, 0) along +x; -1: from (-40, 0) along -x
  int goal;
};

// The shot goes to the team that attacks the goal it heads for, at that
// team's player who had the ball; a goal announced next counts for that team.
TEST(Shots, ShooterByFieldSideAndGoal) {
  const Shooter_Case cases[] = {
      {"left, our 9 at the goal at +52.5", side_left, true, 1, 1},
      {"left, their 9 at the goal at -52.5", side_left, false, -1, -1},
      {"right, their 9 at the goal at +52.5", side_right, false, 1, 1},
      {"right, our 9 at the goal at -52.5", side_right, true, -1, -1},
  };
  for (const Shooter_Case& c : cases) {
    Sbe_Scenario s(c.side);
    const View_Player kicker = c.kicker_ours ? O(9, 40 * c.dir, 0.5f) : T(9, 40 * c.dir, 0.5f);
    s.feed({{1, "play_on", 40 * c.dir, 0, 0, 0, {kicker}}, {2, nullptr, 42.5f * c.dir, 0, 2.5f * c.dir, 0, {kicker}}});
    ASSERT_TRUE(s.sbe->shoot_pending) << c.name;
    EXPECT_EQ(s.sbe->shoot_goal, c.goal) << c.name;
    const Player_Info& shooter = c.kicker_ours ? s.sbe->our_players[9] : s.sbe->their_players[9];
    const Player_Info& other = c.kicker_ours ? s.sbe->their_players[9] : s.sbe->our_players[9];
    EXPECT_EQ(shooter.get_shoot_count(), 1) << c.name;
    EXPECT_EQ(other.get_shoot_count(), 0) << c.name;
    EXPECT_EQ(s.sbe->current_shoot, shooter.get_shoot(0)) << c.name;
    s.feed({3, c.goal == 1 ? "goal_l_1" : "goal_r_1", 44.85f * c.dir, 0, 2.35f * c.dir, 0, {}});
    const Team_Info& team = c.kicker_ours ? s.sbe->our_stats : s.sbe->their_stats;
    const Team_Info& rest = c.kicker_ours ? s.sbe->their_stats : s.sbe->our_stats;
    EXPECT_EQ(team.goaled_shoot_count(), 1) << c.name;
    EXPECT_EQ(rest.goaled_shoot_count(), 0) << c.name;
  }
}

struct Rewrite_Case {
  const char* name;
  bool shooter_ours;
  View_Player stopper;  // reaches the ball in cycle 3 without a kick, kicks in cycle 4
  int our_pass, our_success, their_pass, their_success;
  int success_list;  // the shooter's
  int outcome;       // of the rewritten pass
};

TEST(Shots, StoppedByAFieldPlayerWhoKicksBecomesAPass) {
  const Rewrite_Case cases[] = {
      // Counted for the shooter's team, as every pass is counted for its sender's.
      {"their shot stopped by our 5", false, O(5, -45, 0.5f), 0, 0, 1, 0, 0, pass_to_ours},
      {"their shot stopped by their 7", false, T(7, -45, 0.5f), 0, 0, 1, 1, 1, pass_to_theirs},
      {"our shot stopped by our 7", true, O(7, 45, 0.5f), 1, 1, 0, 0, 1, pass_to_ours},
      {"our shot stopped by their 4", true, T(4, 45, 0.5f), 1, 0, 0, 0, 0, pass_to_theirs},
  };
  for (const Rewrite_Case& c : cases) {
    Sbe_Scenario s;
    const float dir = c.shooter_ours ? 1.0f : -1.0f;  // we play on the left: we attack +x
    const View_Player shooter = c.shooter_ours ? O(9, 40 * dir, 0.5f) : T(9, 40 * dir, 0.5f);
    View_Player kicker = c.stopper;
    kicker.x = 44.5f * dir;
    s.feed({{1, "play_on", 40 * dir, 0, 0, 0, {shooter}},
            {2, nullptr, 42.5f * dir, 0, 2.5f * dir, 0, {shooter}},
            {3, nullptr, 44.85f * dir, 0, 2.35f * dir, 0, {c.stopper}}});
    ASSERT_TRUE(s.sbe->shoot_pending) << c.name;  // at his feet, but no kick yet
    s.feed({4, nullptr, 44.0f * dir, 0.5f, -1.0f * dir, 0.5f, {kicker}});
    EXPECT_FALSE(s.sbe->shoot_pending) << c.name;
    const Player_Info& p = c.shooter_ours ? s.sbe->our_players[9] : s.sbe->their_players[9];
    EXPECT_EQ(p.get_shoot_count(), 0) << c.name;
    EXPECT_EQ(p.shoots.count, 0) << c.name;
    EXPECT_EQ(p.get_sent_passes_count(), 1) << c.name;
    EXPECT_EQ(p.get_success_passes_count(), c.success_list) << c.name;
    EXPECT_EQ(s.sbe->our_stats.pass_count(), c.our_pass) << c.name;
    EXPECT_EQ(s.sbe->our_stats.success_pass_count(), c.our_success) << c.name;
    EXPECT_EQ(s.sbe->their_stats.pass_count(), c.their_pass) << c.name;
    EXPECT_EQ(s.sbe->their_stats.success_pass_count(), c.their_success) << c.name;
    const Pass_Info* pass = p.get_sent_pass(0);
    ASSERT_NE(pass, nullptr) << c.name;
    EXPECT_EQ(pass->outcome, c.outcome) << c.name;
    EXPECT_EQ(pass->get_sender_uniform(), 9) << c.name;
    EXPECT_EQ(pass->get_receiver_uniform(), c.stopper.unum) << c.name;
    EXPECT_EQ(pass->get_start_point(), TPoint(40 * dir, 0)) << c.name;
    EXPECT_EQ(pass->get_end_point(), TPoint(44.0f * dir, 0.5f)) << c.name;
    EXPECT_EQ(pass->cycle, 4) << c.name;
    EXPECT_EQ(s.pass_log(), "") << c.name;
  }
}

TEST(Shots, PendingShotKeepsAKickFromOpeningAPass) {
  // A kick with nobody at the ball before or after leaves the shot pending
  // and opens no pass.
  Sbe_Scenario s;
  s.feed(our_shot());
  s.feed({{3, nullptr, 44.85f, 0, 2.35f, 0, {}}, {4, nullptr, 46.5f, 1, 1.0f, 1.0f, {}}});
  EXPECT_TRUE(s.sbe->shoot_pending);
  EXPECT_FALSE(s.sbe->pass_pending);
}

TEST(Shots, ATakerOfTheThrowInWhoPlaysTheBallAwayAtOnceEndsThePendingShot) {
  Sbe_Scenario s;
  s.feed(our_shot());
  s.feed({{3, "kick_in_r", 44.85f, 34, 0, 0, {}},
          {4, "play_on", 44.85f, 34, 0, 0, {T(4, 44.85f, 34.5f)}},  // their 4 takes the throw-in: no kick yet
          {5, nullptr, 44.85f, 32, 0, -2, {T(4, 44.85f, 34.5f)}}});  // and throws it away from himself
  // The shot is a pass of our 9 to their 4, who opened a pass of his own.
  EXPECT_FALSE(s.sbe->shoot_pending);
  EXPECT_EQ(s.sbe->our_players[9].get_shoot_count(), 0);
  ASSERT_EQ(s.sbe->our_players[9].get_sent_passes_count(), 1);
  EXPECT_EQ(s.sbe->our_players[9].get_sent_pass(0)->outcome, pass_to_theirs);
  EXPECT_EQ(s.sbe->our_stats.pass_count(), 1);
  EXPECT_EQ(s.sbe->their_stats.pass_count(), 0);
  EXPECT_TRUE(s.sbe->pass_pending);
  EXPECT_EQ(s.sbe->their_players[4].get_sent_passes_count(), 1);
}

// A slow kick along the goal line from the goal area passes the shot tests;
// the kicker who plays the ball again made a dribble (no completed pass to
// himself), and a second such kick is a shot of its own, the first no longer
// open.
TEST(Shots, BackAtTheShooterIsADribbleAndNoShotStaysOpen) {
  struct Case {
    const char* name;
    bool keeps_it;  // the ball still at his feet when he plays it again
  };
  for (const Case c : {Case{"at his feet", true}, Case{"played away at once", false}}) {
    Sbe_Scenario s;
    // Their 9 at the goal line, at (-51, 24.5): we play on the left.
    s.feed({{1, "play_on", -51, 24.5f, 0, 0, {T(9, -51, 25)}},
            {2, nullptr, -51.05f, 23.5f, -0.05f, -1.0f, {T(9, -51, 25)}}});
    ASSERT_TRUE(s.sbe->shoot_pending) << c.name;
    if (c.keeps_it)
      s.feed({{3, nullptr, -51.1f, 22.56f, -0.047f, -0.94f, {T(9, -51, 22.8f)}},
              {4, nullptr, -51.15f, 21.56f, -0.05f, -1.0f, {T(9, -51, 22.2f)}}});
    else
      s.feed({{3, nullptr, -51.1f, 22.56f, -0.047f, -0.94f, {T(9, -51, 23)}},
              {4, nullptr, -51.15f, 21.0f, -0.05f, -1.56f, {T(9, -51, 23)}}});
    const Player_Info& nine = s.sbe->their_players[9];
    EXPECT_EQ(s.sbe->their_stats.pass_count(), 0) << c.name;
    EXPECT_EQ(s.sbe->their_stats.success_pass_count(), 0) << c.name;
    EXPECT_EQ(nine.get_sent_passes_count(), 0) << c.name;
    EXPECT_EQ(nine.get_success_passes_count(), 0) << c.name;
    EXPECT_EQ(s.sbe->their_stats.dribble_count(), 1) << c.name;
    ASSERT_EQ(nine.get_dribble_count(), 1) << c.name;
    EXPECT_EQ(nine.get_dribble(0)->get_start_point(), TPoint(-51, 24.5f)) << c.name;
    // At most the newest shot is unresolved.
    int open = 0;
    for (int i = 0; i < nine.get_shoot_count(); ++i) open += nine.get_shoot(i)->outcome == shoot_unresolved ? 1 : 0;
    EXPECT_LE(open, 1) << c.name;
    EXPECT_EQ(open == 1, s.sbe->shoot_pending) << c.name;
  }
}

struct Goal_Case {
  const char* name;
  std::vector<View_Row> rows;  // from cycle 1; the goal is announced after them
  const char* goal;
  int our_goaled, their_goaled;
  int shooter;  // of the scored shot, 0 for none
  float start_x;
};

// Every goal is a scored shot of the team's player who kicked the ball last,
// from where he had it; an own goal gives none (as the exact mode counts it).
TEST(Shots, EveryGoalIsAScoredShot) {
  const Goal_Case cases[] = {
      {"a kick from the goal line that opened a pass",
       {{1, "play_on", 51, 8, 0, 0, {O(10, 51, 8.5f)}},
        {2, nullptr, 51.3f, 7, 0.3f, -1.0f, {O(10, 51, 8.5f)}},
        {3, nullptr, 51.58f, 6.06f, 0.28f, -0.94f, {}},
        {4, nullptr, 51.85f, 5.18f, 0.26f, -0.88f, {}}},
       "goal_l_1", 1, 0, 10, 51},
      {"a kick that left the ball at his feet, then it rolls in",
       {{1, "play_on", 50, 0, 0, 0, {O(7, 49.5f, 0)}},
        {2, nullptr, 50.3f, 0, 0.3f, 0, {O(7, 49.6f, 0)}},
        {3, nullptr, 50.582f, 0, 0.282f, 0, {O(7, 49.4f, 0)}},
        {4, nullptr, 50.847f, 0, 0.265f, 0, {}}},
       "goal_l_1", 1, 0, 7, 50.0f},
      {"a kick that opened a pass, with a pass of the other team's before it",
       {{1, "play_on", 45, 0, 0, 0, {T(6, 45, 0.5f)}},
        {2, nullptr, 46, 0, 1.0f, 0, {T(6, 45, 0.5f)}},
        {3, nullptr, 46.94f, 0, 0.94f, 0, {}},
        {4, nullptr, 47.82f, 0, 0.88f, 0, {O(7, 48, 0.5f)}},
        {5, nullptr, 48.7f, 0.8f, 0.88f, 0.8f, {O(7, 48, 0.5f)}},
        {6, nullptr, 49.53f, 1.55f, 0.83f, 0.75f, {}}},
       "goal_l_1", 1, 0, 7, 47.82f},
      {"a shot that went past their goalie untouched",
       {{1, "play_on", 40, 0, 0, 0, {O(9, 40, 0.5f)}},
        {2, nullptr, 42.5f, 0, 2.5f, 0, {O(9, 40, 0.5f)}},
        {3, nullptr, 44.85f, 0, 2.35f, 0, {TG(1, 45, 0.3f)}},
        {4, nullptr, 47.06f, 0, 2.209f, 0, {TG(1, 45, 0.3f)}}},
       "goal_l_1", 1, 0, 9, 40},
      {"an own goal of their 3",
       {{1, "play_on", 50, 5, 0, 0, {T(3, 50, 5.5f)}},
        {2, nullptr, 50.5f, 4.5f, 0.5f, -0.5f, {T(3, 50, 5.5f)}},
        {3, nullptr, 50.97f, 4.03f, 0.47f, -0.47f, {}}},
       "goal_l_1", 0, 0, 0, 0},
  };
  for (const Goal_Case& c : cases) {
    Sbe_Scenario s;
    s.feed(c.rows);
    const int next = static_cast<int>(c.rows.size()) + 1;
    s.feed({next, c.goal, 52.6f, 4, 0.2f, -0.5f, {}});
    s.feed({next + 1, nullptr, 52.6f, 4, 0, 0, {}});  // the goal seen again changes nothing
    EXPECT_EQ(s.sbe->our_stats.goaled_shoot_count(), c.our_goaled) << c.name;
    EXPECT_EQ(s.sbe->their_stats.goaled_shoot_count(), c.their_goaled) << c.name;
    EXPECT_EQ(s.sbe->our_stats.caught_shoot_count() + s.sbe->their_stats.caught_shoot_count(), 0) << c.name;
    EXPECT_FALSE(s.sbe->shoot_pending) << c.name;
    if (c.shooter == 0) {
      for (int i = 1; i <= 11; ++i) EXPECT_EQ(s.sbe->our_players[i].get_shoot_count(), 0) << c.name;
      continue;
    }
    const Player_Info& p = s.sbe->our_players[c.shooter];
    ASSERT_EQ(p.get_shoot_count(), 1) << c.name;
    const Shoot_Info* shot = p.get_shoot(0);
    EXPECT_EQ(shot->outcome, shoot_goaled) << c.name;
    EXPECT_FLOAT_EQ(shot->get_start_point().x, c.start_x) << c.name;
    EXPECT_EQ(shot->end_cycle, next) << c.name;
    // The kick is the shot, not a pass stopped by the goal.
    EXPECT_EQ(p.get_sent_passes_count(), 0) << c.name;
    EXPECT_EQ(s.sbe->our_stats.pass_count(), 0) << c.name;
  }
}

TEST(Shots, RewriteThenAPassOfTheLastHandlerThenAnother) {
  Sbe_Scenario s;
  s.feed(our_shot());
  s.feed({{3, nullptr, 44.85f, 0, 2.35f, 0, {O(7, 45, 0.5f)}},                   // at 7, no kick
          {4, nullptr, 46, 0, -0.5f, 0, {O(7, 44, 0.5f), O(8, 46.5f, 0)}},       // 8 has it, kicked
          {5, nullptr, 45, 0, -1, 0, {O(8, 46.5f, 0)}},                          // 8 plays it on
          {6, nullptr, 44.06f, 0, -0.94f, 0, {O(10, 44, 0.5f)}}});               // to 10
  // The shot became a pass of 9 to 8; the kick of cycle 4 opened a pass of 7,
  // which was still pending when 8 played the ball on and stays unfinished.
  EXPECT_EQ(s.sbe->our_players[9].get_shoot_count(), 0);
  EXPECT_EQ(s.sbe->our_players[9].get_success_passes_count(), 1);
  ASSERT_EQ(s.sbe->our_players[7].get_sent_passes_count(), 1);
  EXPECT_EQ(s.sbe->our_players[7].get_sent_pass(0)->outcome, pass_unfinished);
  EXPECT_EQ(s.sbe->our_players[8].get_success_passes_count(), 1);
  EXPECT_EQ(s.sbe->our_stats.pass_count(), 2);
  EXPECT_EQ(s.sbe->our_stats.success_pass_count(), 2);
  EXPECT_EQ(s.pass_log(), "4 1\n");
}

TEST(Shots, NoShotForATeamWithoutAPlayerAtTheBall) {
  // Our 4 at our own goal line plays the ball almost straight down: towards
  // the goal at -52.5, which their team attacks, but none of theirs had the
  // ball. Nobody is credited with a shot; the kick is an ordinary pass.
  Sbe_Scenario s;
  s.feed({{1, "play_on", -50, 20, 0, 0, {O(4, -50, 20.5f)}},
          {2, nullptr, -49.99f, 19, 0.01f, -1, {O(4, -50, 20.5f)}}});
  EXPECT_EQ(s.sbe->can_ball_reach_goal_with_buffer(34, 5.5f), -1);
  EXPECT_TRUE(s.sbe->is_valid_shoot_direction(6, -1));
  EXPECT_TRUE(s.sbe->is_not_an_own_goal());
  EXPECT_EQ(s.sbe->shooter_uniform_for(-1), 0);
  EXPECT_FALSE(s.sbe->shoot_pending);
  for (int i = 0; i < kTeamEntries; ++i) {
    EXPECT_EQ(s.sbe->our_players[i].get_shoot_count(), 0) << i;
    EXPECT_EQ(s.sbe->their_players[i].get_shoot_count(), 0) << i;
  }
  EXPECT_TRUE(s.sbe->pass_pending);
  EXPECT_EQ(s.sbe->our_players[4].get_sent_passes_count(), 1);
}

}  // namespace
