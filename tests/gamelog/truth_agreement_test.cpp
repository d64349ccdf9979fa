// The game log's truth and the practice server's truth take the same shot
// tests and write the same file layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "practice_server/truth.h"
#include "gamelog/truth.h"

namespace {

TEST(Truth_Agreement, SameHeader) { EXPECT_EQ(std::string(gamelog::kTruthHeader), practice::kTruthHeader); }

// A grid of kick points and ball velocities, both tests on each.
TEST(Truth_Agreement, SameShotTests) {
  int shots = 0;
  for (double x = -50; x <= 50; x += 12.5) {
    for (double y = -30; y <= 30; y += 7.5) {
      for (double angle = -180; angle < 180; angle += 7.5) {
        for (double speed : {0.08, 0.8, 1.6, 2.4, 3.0}) {
          const double vx = speed * std::cos(angle * M_PI / 180.0);
          const double vy = speed * std::sin(angle * M_PI / 180.0);
          const practice::Vec2 pos(x, y);
          const practice::Vec2 vel(vx, vy);
          const int goal = gamelog::truth_ball_reaches_goal(x, y, vx, vy, practice::kGoalHalfWidth);
          ASSERT_EQ(goal, practice::ball_reaches_goal(pos, vel)) << x << "," << y << " " << vx << "," << vy;
          const bool between =
              gamelog::truth_heads_between_posts(x, y, vx, vy, goal, practice::kGoalHalfWidth);
          ASSERT_EQ(between, practice::heads_between_posts(pos, vel, goal)) << x << "," << y << " " << vx << "," << vy;
          shots += between ? 1 : 0;
        }
      }
    }
  }
  EXPECT_GT(shots, 50);  // the grid reaches the posts
}

}  // namespace
