// The ball and player movement of the practice match.
#include "physics.h"

#include <cfloat>

namespace practice {

Kick_Result kick_ball(Ball* ball, Vec2 accel, double effect, const Physics_Params& p, Random* random) {
  Kick_Result r;
  if (effect < 0.0) effect = 0.0;
  if (effect > 1.0) effect = 1.0;
  const double cap = p.ball_accel_max * effect;
  r.accel = accel.length() > cap ? accel.with_length(cap) : accel;
  r.clean_vel = ball->vel + r.accel;
  const double bound = p.ball_rand * r.clean_vel.length();
  r.noise = Vec2(random->uniform(-bound, bound), random->uniform(-bound, bound));
  r.vel = r.clean_vel + r.noise;
  if (r.vel.length() > p.ball_speed_max) r.vel = r.vel.with_length(p.ball_speed_max);
  ball->vel = r.vel;
  return r;
}

double kick_effect(double distance, const Physics_Params& p) {
  double gap = distance - p.player_size - p.ball_size;
  if (gap < 0.0) gap = 0.0;
  const double effect = 1.0 - 0.25 * gap / p.kickable_margin;
  return effect < 0.0 ? 0.0 : effect;
}

void move_ball(Ball* ball, const Physics_Params& p) {
  ball->pos += ball->vel;
  ball->vel = ball->vel * p.ball_decay;
}

double pass_speed(double distance, double end_speed, const Physics_Params& p) {
  // A rolling ball covers (v0 - v) / (1 - decay) while slowing from v0 to v.
  const double v0 = end_speed + distance * (1.0 - p.ball_decay);
  return v0 < p.ball_speed_max ? v0 : p.ball_speed_max;
}

namespace {
// Values below the smallest normal float are dropped, as a float-based
// world model would see them anyway.
double flush_tiny(double v) { return std::fabs(v) < FLT_MIN ? 0.0 : v; }
}  // namespace

void move_player(Vec2* pos, Vec2* vel, const Vec2* target, const Physics_Params& p) {
  Vec2 step = *vel;
  if (target != nullptr) {
    const Vec2 to = *target - *pos;
    const double d = to.length();
    step = d > p.player_speed_max ? to.with_length(p.player_speed_max) : to;
  }
  *pos += step;
  *vel = Vec2(flush_tiny(step.x * p.player_decay), flush_tiny(step.y * p.player_decay));
}

}  // namespace practice
