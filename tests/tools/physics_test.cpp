// Tests of the practice server's ball model: an untouched ball decays by
// exactly ball_decay, kick noise stays within ball_rand of the speed, a
// rolling ball gets noise on every step, and both the kick acceleration
// and the speed are capped.
#include <gtest/gtest.h>

#include <cmath>

#include "practice_server/physics.h"

namespace practice {
namespace {

TEST(BallModel, UntouchedBallDecaysByExactly094) {
  const Physics_Params p;
  const Vec2 starts[] = {Vec2(2.5, -1.3), Vec2(-0.001, 3.0), Vec2(1e-7, -2e-7)};
  for (const Vec2& start : starts) {
    Ball ball;
    ball.pos = Vec2(-10.0, 4.0);
    ball.vel = start;
    for (int cycle = 0; cycle < 200; ++cycle) {
      const Ball before = ball;
      move_ball(&ball, p);
      EXPECT_EQ(ball.vel.x, before.vel.x * 0.94);
      EXPECT_EQ(ball.vel.y, before.vel.y * 0.94);
      EXPECT_EQ(ball.pos.x, before.pos.x + before.vel.x);
      EXPECT_EQ(ball.pos.y, before.pos.y + before.vel.y);
    }
  }
}

TEST(BallModel, KickNoiseStaysWithinItsBound) {
  const Physics_Params p;
  Random random(99);
  double largest = 0.0;
  for (int i = 0; i < 5000; ++i) {
    Ball ball;
    ball.vel = Vec2(random.uniform(-1.0, 1.0), random.uniform(-1.0, 1.0));
    const Vec2 accel(random.uniform(-2.0, 2.0), random.uniform(-2.0, 2.0));
    const Kick_Result r = kick_ball(&ball, accel, 1.0, p, &random);
    const double bound = 0.05 * r.clean_vel.length();
    EXPECT_LE(std::fabs(r.noise.x), bound);
    EXPECT_LE(std::fabs(r.noise.y), bound);
    if (bound > 0.0) {
      largest = std::fmax(largest, std::fabs(r.noise.x) / bound);
      largest = std::fmax(largest, std::fabs(r.noise.y) / bound);
    }
    if ((r.clean_vel + r.noise).length() <= p.ball_speed_max) {
      EXPECT_DOUBLE_EQ(ball.vel.x, r.clean_vel.x + r.noise.x);
      EXPECT_DOUBLE_EQ(ball.vel.y, r.clean_vel.y + r.noise.y);
    }
  }
  // The noise is really there, and reaches close to its bound.
  EXPECT_GT(largest, 0.95);
}

TEST(BallModel, RollingBallGetsNoiseEveryStep) {
  const Physics_Params p;
  Random random(17);
  Ball ball;
  ball.vel = Vec2(2.0, -1.0);
  double largest = 0.0;
  bool moved_off_line = false;
  for (int cycle = 0; cycle < 60; ++cycle) {
    const Ball before = ball;
    const Vec2 noise = roll_ball(&ball, p, &random);
    const double bound = 0.05 * before.vel.length();
    EXPECT_LE(noise.length(), bound + 1e-12);
    if (bound > 0.0) largest = std::fmax(largest, noise.length() / bound);
    // The noise is on the velocity the ball moves by, then it decays.
    EXPECT_NEAR(ball.pos.x, before.pos.x + before.vel.x + noise.x, 1e-12);
    EXPECT_NEAR(ball.vel.x, (before.vel.x + noise.x) * 0.94, 1e-12);
    moved_off_line = moved_off_line || std::fabs(ball.vel.y / ball.vel.x + 0.5) > 1e-6;
  }
  EXPECT_GT(largest, 0.5);
  EXPECT_TRUE(moved_off_line);
  // A ball at rest stays where it is.
  Ball still;
  still.pos = Vec2(3.0, 4.0);
  EXPECT_EQ(roll_ball(&still, p, &random).length(), 0.0);
  EXPECT_EQ(still.pos.x, 3.0);
  EXPECT_EQ(still.pos.y, 4.0);
}

TEST(BallModel, AccelerationAndSpeedAreCapped) {
  const Physics_Params p;
  Random random(3);
  struct Case {
    Vec2 vel;
    Vec2 accel;
    double effect;
  };
  const Case cases[] = {
      {Vec2(2.9, 0.0), Vec2(2.7, 0.0), 1.0},   // would reach 5.6
      {Vec2(0.0, 0.0), Vec2(10.0, 10.0), 1.0}, // wanted far more than 2.7
      {Vec2(-3.0, 0.0), Vec2(-1.0, -1.0), 0.8},
      {Vec2(1.0, 1.0), Vec2(8.0, 0.0), 0.75},
  };
  for (const Case& c : cases) {
    Ball ball;
    ball.vel = c.vel;
    const Kick_Result r = kick_ball(&ball, c.accel, c.effect, p, &random);
    EXPECT_LE(r.accel.length(), p.ball_accel_max * c.effect + 1e-12);
    EXPECT_LE(ball.vel.length(), p.ball_speed_max + 1e-12);
  }
  Ball ball;
  ball.vel = Vec2(2.9, 0.0);
  kick_ball(&ball, Vec2(2.7, 0.0), 1.0, p, &random);
  EXPECT_NEAR(ball.vel.length(), 3.0, 1e-12);
}

TEST(BallModel, KickEffectFallsWithDistance) {
  const Physics_Params p;
  EXPECT_DOUBLE_EQ(kick_effect(0.385, p), 1.0);
  EXPECT_NEAR(kick_effect(p.kickable_area(), p), 0.75, 1e-12);
  EXPECT_NEAR(p.kickable_area(), 1.085, 1e-12);
}

TEST(PlayerModel, SpeedsUpToOneMetreAndSlowsDown) {
  const Physics_Params p;
  Vec2 pos(0.0, 0.0);
  Vec2 vel;
  const Vec2 far(30.0, 40.0);
  // From rest a full dash gives 0.6, then what is left of the speed adds up
  // with the next dash, up to 1 m a cycle.
  const double steps[] = {0.6, 0.84, 0.936, 0.9744, 0.98976, 0.995904};
  double covered = 0.0;
  for (double step : steps) {
    move_player(&pos, &vel, &far, p);
    covered += step;
    EXPECT_NEAR(pos.length(), covered, 1e-9);
    EXPECT_NEAR(vel.length(), step * 0.4, 1e-9);
  }
  for (int i = 0; i < 20; ++i) move_player(&pos, &vel, &far, p);
  EXPECT_NEAR(vel.length(), 0.4, 1e-9);
  // Standing still: the velocity fades by 0.4 a cycle and ends at zero.
  for (int i = 0; i < 200; ++i) {
    const Vec2 before = vel;
    move_player(&pos, &vel, nullptr, p);
    if (vel.x != 0.0) {
      EXPECT_DOUBLE_EQ(vel.x, before.x * 0.4);
    }
  }
  EXPECT_EQ(vel.x, 0.0);
  EXPECT_EQ(vel.y, 0.0);
}

TEST(PassSpeed, ArrivesWithTheWantedSpeed) {
  const Physics_Params p;
  Ball ball;
  ball.vel = Vec2(pass_speed(20.0, 0.8, p), 0.0);
  while (ball.pos.x < 20.0 && ball.vel.x > 0.05) move_ball(&ball, p);
  EXPECT_NEAR(ball.vel.x, 0.8, 0.06);
}

}  // namespace
}  // namespace practice
