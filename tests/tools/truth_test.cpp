// Tests of the ground truth: the shot tests on exact balls, and what an
// observer who knows every kick counts for passes, interceptions,
// dribbles, contested balls, shots and stopped passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "practice_server/match.h"
#include "practice_server/truth.h"

namespace practice {
namespace {

// Checks the two shot tests on exact numbers, then lets a Ground_Truth watch short scenes and
// compares its counts. The scenes share a fixture in which the match and its observer advance
// together: begin() sees the match before its first step, and each later step's report goes to
// observe(). A test puts a few players near the ball, queues one kick, steps, and reads the team
// and player counts.
TEST(ShotTests, ReachAndDirection) {
  struct Reach {
    Vec2 pos;
    Vec2 vel;
    int goal;
  };
  // The result is 1 for the right goal, -1 for the left and 0 for neither. From x = 30 the goal
  // line is 22.5 m away, and a ball at 1.0 slows down and stops short of it. The one from (40, 30)
  // crosses the side line at about x = 46, before it gets to the goal line.
  const Reach reaches[] = {
      {Vec2(30, 0), Vec2(2.5, 0), 1},   {Vec2(30, 0), Vec2(1.0, 0), 0},    {Vec2(20, 0), Vec2(2.0, 0), 1},
      {Vec2(40, 30), Vec2(1.5, 1.0), 0}, {Vec2(-30, 5), Vec2(-2.5, 0), -1}, {Vec2(0, 0), Vec2(0.1, 0), 0},
  };
  for (const Reach& r : reaches) EXPECT_EQ(ball_reaches_goal(r.pos, r.vel), r.goal) << r.pos.x << " " << r.vel.x;
  struct Direction {
    Vec2 kick;
    double degrees;
    int goal;
    bool valid;
  };
  // The limit lies a little outside the posts. From x = 40, 12.5 m before the line, 35.2 degrees
  // ends about 8.8 m from the middle and counts, while 36 degrees ends about 9.1 m away and does
  // not. With goal 0 no direction is valid.
  const Direction directions[] = {
      {Vec2(40, 0), 35.2, 1, true},    {Vec2(40, 0), -35.2, 1, true},  {Vec2(40, 0), 36.0, 1, false},
      {Vec2(40, 0), 0.0, 1, true},     {Vec2(-40, 0), 145.0, -1, true}, {Vec2(-40, 0), -179.0, -1, true},
      {Vec2(-40, 0), 144.0, -1, false}, {Vec2(-40, 0), 0.0, -1, false},  {Vec2(0, 0), 0.0, 0, false},
  };
  for (const Direction& d : directions)
    EXPECT_EQ(heads_between_posts(d.kick, Vec2::polar(2.0, d.degrees), d.goal), d.valid) << d.degrees;
}

// A match whose players stand where the test puts them.
class TruthScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Match_Config c;
    c.scripted = false;
    c.wait_views = 1;
    c.chatter = 0.0;
    c.seed = 11;
    match_.reset(new Match(c));
    truth_.begin(*match_);
    step();  // kick-off
    std::string word;
    match_->change_mode(Play_Mode{mode_play_on, 0}, &word);
    // Everybody in a line near the goal lines, away from y = 0.
    for (int side = 0; side < 2; ++side) {
      for (int unum = 1; unum <= kTeamSize; ++unum)
        match_->place_player(side, unum, Vec2(side == 0 ? -50.0 : 50.0, -32.0 + 6.0 * unum), 0.0, Vec2());
    }
    // At rest and 30 m from the nearer row of players, so only those a test moves with put() get
    // to the ball.
    match_->place_ball(Vec2(-20.0, 0.0), Vec2());
  }
  // Observes after every single step, because the next one overwrites report_ and its events would
  // be lost to the counts.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      match_->step(&report_);
      truth_.observe(*match_, report_);
    }
  }
  void put(int side, int unum, Vec2 pos) { match_->place_player(side, unum, pos, 0.0, Vec2()); }

  // Held by pointer because the match is built in SetUp, once its settings are filled in.
  std::unique_ptr<Match> match_;
  Ground_Truth truth_;
  Step_Report report_;
};

TEST_F(TruthScene, PassReachesATeammate) {
  put(0, 4, Vec2(-20.5, 0.0));
  put(0, 9, Vec2(-10.0, 0.0));
  match_->queue_kick(0, 4, Vec2(1.2, 0.0));
  step(30);
  const Team_Counts& t = truth_.team(0);
  EXPECT_EQ(t.kicks, 2);  // the pass and the receiver's touch that stops it
  EXPECT_EQ(t.touches, 2);
  EXPECT_EQ(t.passes, 1);
  EXPECT_EQ(t.passes_success, 1);
  EXPECT_EQ(truth_.player(0, 4).passes_success, 1);
  EXPECT_EQ(truth_.player(0, 9).passes_received, 1);
  EXPECT_EQ(t.dribbles, 0);
}

TEST_F(TruthScene, PassIsIntercepted) {
  put(0, 4, Vec2(-20.5, 0.0));
  // The opponent stands 7 m nearer than the teammate and 0.3 m off the ball's path, so he gets to
  // it first.
  put(1, 7, Vec2(-12.0, 0.3));
  put(0, 9, Vec2(-5.0, 0.0));
  match_->queue_kick(0, 4, Vec2(1.5, 0.0));
  step(30);
  EXPECT_EQ(truth_.team(0).passes, 1);
  EXPECT_EQ(truth_.team(0).passes_intercepted, 1);
  EXPECT_EQ(truth_.player(1, 7).interceptions, 1);
  EXPECT_EQ(truth_.player(0, 9).passes_received, 0);
}

TEST_F(TruthScene, BallBackAtTheKickerIsADribble) {
  put(0, 4, Vec2(-20.5, 0.0));
  match_->queue_kick(0, 4, Vec2(1.2, 0.0), "dribble");
  step(4);  // the ball leaves him
  // Puts the kicker where the ball will be after the next step, its position plus its velocity, so
  // that he is the next to have it.
  put(0, 4, match_->ball().pos + match_->ball().vel);
  step(1);
  EXPECT_EQ(truth_.team(0).dribbles, 1);
  EXPECT_EQ(truth_.team(0).passes, 0);
  EXPECT_EQ(truth_.player(0, 4).dribbles, 1);
}

TEST_F(TruthScene, BothTeamsAtTheBallWithdrawsThePass) {
  put(0, 4, Vec2(-20.5, 0.0));
  // Both wait at the same x, 0.4 m on either side of the path, so neither is nearer. The pass then
  // counts as contested and no longer as a pass.
  put(0, 9, Vec2(-12.0, 0.4));
  put(1, 7, Vec2(-12.0, -0.4));
  match_->queue_kick(0, 4, Vec2(1.5, 0.0));
  step(30);
  EXPECT_EQ(truth_.team(0).passes, 0);
  EXPECT_EQ(truth_.team(0).passes_contested, 1);
}

TEST_F(TruthScene, ShotScores) {
  put(0, 10, Vec2(39.5, 0.0));
  match_->place_ball(Vec2(40.0, 0.0), Vec2());
  // 12.5 m to the goal line at an initial speed of 3.0 fits well within ten steps. The kick counts
  // as a shot only, not as a pass too.
  match_->queue_kick(0, 10, Vec2(3.0, 0.0), "shoot");
  step(10);
  const Team_Counts& t = truth_.team(0);
  EXPECT_EQ(t.shots, 1);
  EXPECT_EQ(t.shots_goal, 1);
  EXPECT_EQ(t.goals, 1);
  EXPECT_EQ(t.passes, 0);
  EXPECT_EQ(truth_.player(0, 10).shots_goal, 1);
}

TEST_F(TruthScene, PassOverTheSideLineIsStopped) {
  put(0, 4, Vec2(-20.5, 30.0));
  match_->place_ball(Vec2(-20.0, 30.0), Vec2());
  match_->queue_kick(0, 4, Vec2(0.0, 2.0));
  step(10);
  EXPECT_EQ(match_->mode().kind, mode_kick_in);
  // Unlike a contested pass, a stopped one stays in the number of passes.
  EXPECT_EQ(truth_.team(0).passes, 1);
  EXPECT_EQ(truth_.team(0).passes_stopped, 1);
}

}  // namespace
}  // namespace practice
