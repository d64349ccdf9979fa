// The ball and player movement of the practice match.
#include "practice_server/physics.h"

#include <cfloat>

namespace practice {

namespace {
// A random vector of length up to bound, in a random direction.
Vec2 random_polar(double bound, Random* random) {
  // A bound of zero returns before anything is drawn, so a kick without its own noise leaves the
  // random sequence where it was.
  if (bound <= 0.0) return Vec2();
  const double length = random->uniform(0.0, bound);
  // The length is uniform rather than the area, so small vectors come up more densely than large
  // ones. The length is drawn first, then the direction; swapping them changes every match
  // replayed from a seed.
  return Vec2::polar(length, random->uniform(-180.0, 180.0));
}
}  // namespace

Kick_Result kick_ball(Ball* ball, Vec2 accel, double effect, const Physics_Params& p, Random* random,
                      double kick_noise) {
  Kick_Result r;
  if (effect < 0.0) effect = 0.0;
  if (effect > 1.0) effect = 1.0;
  // At the edge of the kickable area effect is 0.75, so the cap there is 2.7 * 0.75 = 2.025.
  const double cap = p.ball_accel_max * effect;
  r.accel = accel.length() > cap ? accel.with_length(cap) : accel;
  // This noise comes after the cap, so the reported acceleration may exceed it by up to
  // kick_noise.
  r.accel += random_polar(kick_noise, random);
  r.clean_vel = ball->vel + r.accel;
  r.noise = random_polar(p.ball_rand * r.clean_vel.length(), random);
  r.vel = r.clean_vel + r.noise;
  // Only vel is cut here, so for a capped kick clean_vel plus noise no longer adds up to vel.
  if (r.vel.length() > p.ball_speed_max) r.vel = r.vel.with_length(p.ball_speed_max);
  ball->vel = r.vel;
  return r;
}

double kick_effect(double distance, const Physics_Params& p) { return kick_effect(distance, p.kickable_margin, p); }

double kick_effect(double distance, double kickable_margin, const Physics_Params& p) {
  double gap = distance - p.player_size - p.ball_size;
  if (gap < 0.0) gap = 0.0;
  if (gap > kickable_margin) gap = kickable_margin;
  const double effect = 1.0 - 0.25 * gap / kickable_margin;
  return effect < 0.0 ? 0.0 : effect;
}

double kick_noise_bound(double kick_rand, double power_share, double distance, double kickable_margin,
                        double ball_speed, const Physics_Params& p) {
  double gap = distance - p.player_size - p.ball_size;
  if (gap < 0.0) gap = 0.0;
  if (power_share > 1.0) power_share = 1.0;
  if (power_share < 0.0) power_share = 0.0;
  // The gap has no upper limit here, unlike in kick_effect, so a ball beyond the margin takes this
  // rate above 0.75. A margin of zero counts as a full gap instead of dividing by zero.
  const double pos_rate = 0.5 + 0.25 * (kickable_margin > 0.0 ? gap / kickable_margin : 1.0);
  const double speed_rate = 0.5 + 0.5 * ball_speed / (p.ball_speed_max * p.ball_decay);
  return kick_rand * power_share * (pos_rate + speed_rate);
}

void move_ball(Ball* ball, const Physics_Params& p) {
  ball->pos += ball->vel;
  ball->vel = ball->vel * p.ball_decay;
}

Vec2 roll_ball(Ball* ball, const Physics_Params& p, Random* random) {
  Vec2 noise;
  if (ball->vel.x != 0.0 || ball->vel.y != 0.0) {
    noise = random_polar(p.ball_rand * ball->vel.length(), random);
    ball->vel += noise;
  }
  move_ball(ball, p);
  return noise;
}

double pass_speed(double distance, double end_speed, const Physics_Params& p) {
  // A rolling ball covers (v0 - v) / (1 - decay) while slowing from v0 to v.
  const double v0 = end_speed + distance * (1.0 - p.ball_decay);
  // For distance 10 and end speed 0.7 this gives 0.7 + 10 * 0.06 = 1.3. Where the cap applies, the
  // ball is slower than end_speed at the target.
  return v0 < p.ball_speed_max ? v0 : p.ball_speed_max;
}

namespace {
// Values below the smallest normal float are dropped, as a float-based
// world model would see them anyway.
double flush_tiny(double v) { return std::fabs(v) < FLT_MIN ? 0.0 : v; }
}  // namespace

void move_player(Vec2* pos, Vec2* vel, const Vec2* target, const Physics_Params& p) {
  // Without a target he coasts on the velocity left from the last cycle.
  Vec2 step = *vel;
  if (target != nullptr) {
    const Vec2 to = *target - *pos;
    const double d = to.length();
    double speed = vel->length() + p.player_accel;
    if (speed > p.player_speed_max) speed = p.player_speed_max;
    // Near the target the step is exactly what is left, so he never overshoots. From rest his
    // steps are 0.6, 0.84, 0.936 and so on towards 1.0.
    step = d > speed ? to.with_length(speed) : to;
  }
  *pos += step;
  *vel = Vec2(flush_tiny(step.x * p.player_decay), flush_tiny(step.y * p.player_decay));
}

}  // namespace practice
