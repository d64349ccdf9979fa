// The simulator's movement model as the practice server plays it: vectors,
// the ball (decay, kick acceleration cap, kick noise, noise on every step
// of a moving ball, speed cap) and the players' dash, in the server's
// global field frame (metres, metres per cycle, x towards the right-hand
// goal).
#ifndef KOLVADO_PRACTICE_SERVER_PHYSICS_H
#define KOLVADO_PRACTICE_SERVER_PHYSICS_H

#include <cmath>

#include "practice_server/random.h"

namespace practice {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;

  Vec2() = default;
  Vec2(double x_, double y_) : x(x_), y(y_) {}
  Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
  Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
  Vec2 operator*(double s) const { return Vec2(x * s, y * s); }
  Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  double length() const { return std::sqrt(x * x + y * y); }
  double dist(const Vec2& o) const { return (*this - o).length(); }
  // Direction in degrees, (-180, 180]; 0 for the zero vector.
  double angle_deg() const { return (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x) * 180.0 / M_PI; }
  // The same direction with the given length (zero stays zero).
  Vec2 with_length(double len) const {
    const double l = length();
    return l > 0.0 ? Vec2(x * len / l, y * len / l) : Vec2();
  }
  static Vec2 polar(double len, double deg) {
    const double r = deg * M_PI / 180.0;
    return Vec2(len * std::cos(r), len * std::sin(r));
  }
};

// The simulator's defaults for the ball and the players.
struct Physics_Params {
  double ball_decay = 0.94;
  double ball_rand = 0.05;
  double ball_speed_max = 3.0;
  double ball_accel_max = 2.7;
  double ball_size = 0.085;
  double player_size = 0.3;
  double kickable_margin = 0.7;
  double player_decay = 0.4;
  double player_speed_max = 1.0;  // what the scripted players run at most per cycle
  double catchable_area = 1.3;    // the goalie's catching reach
  double tackle_dist = 2.0;       // a tackle reaches this far in front of the player
  double tackle_width = 1.25;     // and this far to his side
  double kick_rand = 0.1;         // the default type's kick noise
  double tackle_rand_factor = 2.0;  // a tackle's noise against a kick's
  double player_accel = 0.6;      // what a full dash adds to a player's speed

  // Distance within which a player may kick: 1.085 with the defaults.
  double kickable_area() const { return kickable_margin + ball_size + player_size; }
};

struct Ball {
  Vec2 pos;
  Vec2 vel;
};

// What one kick did, for the ground truth and the tests.
struct Kick_Result {
  Vec2 accel;      // the acceleration applied, after its cap
  Vec2 clean_vel;  // velocity after the acceleration, before noise
  Vec2 noise;      // the noise added, each component within ball_rand * |clean_vel|
  Vec2 vel;        // the ball's velocity after the kick, capped at ball_speed_max
};

// Kicks the ball: the wanted acceleration is capped at ball_accel_max times
// effect (0..1, the kicker's effectiveness), the kicker's own noise of up to
// kick_noise is added to it (a random length and direction), then it is
// added to the velocity; then the step's noise of up to ball_rand of the
// speed (a random length and direction); then the speed cap. The ball then
// moves with move_ball: the step's noise is already in.
Kick_Result kick_ball(Ball* ball, Vec2 accel, double effect, const Physics_Params& p, Random* random,
                      double kick_noise = 0.0);

// The bound of a kick's own noise, as the simulator draws it: kick_rand of
// the kicker's type, times the share of full power the kick used, times a
// rate that grows with the ball's distance from the kicker's body (0.5 to
// 0.75) plus one that grows with the ball's speed (0.5 to 1).
double kick_noise_bound(double kick_rand, double power_share, double distance, double kickable_margin,
                        double ball_speed, const Physics_Params& p);

// The acceleration that turns the ball's velocity into wanted (before caps).
inline Vec2 accel_for(const Ball& ball, Vec2 wanted) { return wanted - ball.vel; }

// How well a kicker at this distance from the ball kicks: 1 at the player's
// edge, 0.75 at the edge of the kickable area.
double kick_effect(double distance, const Physics_Params& p);
// The same for a kicker of a type with its own kickable margin.
double kick_effect(double distance, double kickable_margin, const Physics_Params& p);

// One cycle of an untouched ball without noise: position plus velocity,
// then the velocity times ball_decay (what players predict).
void move_ball(Ball* ball, const Physics_Params& p);

// One real cycle of an untouched ball: the simulator's noise of up to
// ball_rand of its speed (a random length and direction) on the velocity,
// then move_ball. A ball at rest stays at rest. Returns the noise.
Vec2 roll_ball(Ball* ball, const Physics_Params& p, Random* random);

// Velocity a ball must get to roll distance and still have end_speed there.
double pass_speed(double distance, double end_speed, const Physics_Params& p);

// One cycle of a player who runs towards target: his step is what is left
// of his speed plus a full dash (player_accel), at most player_speed_max;
// afterwards his velocity decays by player_decay as in the simulator, so a
// still player's velocity fades towards zero.
void move_player(Vec2* pos, Vec2* vel, const Vec2* target, const Physics_Params& p);

}  // namespace practice

#endif
