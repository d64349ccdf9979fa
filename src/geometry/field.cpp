// The shot tests of the field.
#include "geometry/field.h"

#include <cmath>

namespace field {

namespace {
const int kMaxPathSteps = 1000;
const double kStoppedSpeed = 0.1;
const double kRadToDeg = 180.0 / 3.14159265358979323846;

// fmod keeps the sign of a, so a negative remainder is lifted by a full turn: -10 gives 350.
double norm360(double a) {
  const double r = std::fmod(a, 360.0);
  return r < 0.0 ? r + 360.0 : r;
}

// The angle and the far edge are both measured as turns from first in the sweep direction, so an
// arc across the 180 degree seam needs no special case.
bool on_arc(double first, double second, bool increasing, double angle) {
  if (increasing) return norm360(angle - first) <= norm360(second - first);
  return norm360(first - angle) <= norm360(first - second);
}
}  // namespace

int ball_reaches_goal_area(const Pitch& pitch, double x, double y, double vx, double vy) {
  const double lateral = pitch.goal_half_width + pitch.half_width;
  for (int step = 0; step < kMaxPathSteps; ++step) {
    // The negated comparison also ends the walk for a NaN speed.
    if (!(std::sqrt(vx * vx + vy * vy) > kStoppedSpeed)) return 0;
    x += vx;
    y += vy;
    vx *= pitch.ball_decay;
    vy *= pitch.ball_decay;
    if (!std::isfinite(x) || !std::isfinite(y) || y <= -pitch.half_width || y >= pitch.half_width) return 0;
    const double t = std::fabs(std::trunc(y));
    if (x <= -pitch.half_length + kGoalAreaLength && t < lateral) return -1;
    // With the default pitch, a ball from x = 40 at vx = 2 passes 42, 43.88 and 45.65, then
    // returns 1 at 47.31, beyond 47.
    if (x >= pitch.half_length - kGoalAreaLength && t < lateral) return 1;
  }
  return 0;
}

bool heads_between_posts(const Pitch& pitch, double kick_x, double kick_y, double vx, double vy, int goal) {
  if (goal != 1 && goal != -1) return false;
  const double x = goal * pitch.half_length;
  const double to_a = std::atan2(-pitch.goal_half_width - kick_y, x - kick_x) * kRadToDeg;
  const double to_b = std::atan2(pitch.goal_half_width - kick_y, x - kick_x) * kRadToDeg;
  const double d = std::atan2(vy, vx) * kRadToDeg;
  if (goal == 1) return on_arc(to_a - kShotTolerance, to_b + kShotTolerance, true, d);
  // From (0, 0) the default posts of goal -1 lie near -172.4 and 172.4 degrees, so the sweep runs
  // downwards from -166.4 through 180 to 166.4.
  return on_arc(to_a + kShotTolerance, to_b - kShotTolerance, false, d);
}

}  // namespace field
