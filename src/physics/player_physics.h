// The figures the simulator derives from a player type's values, written
// once for every room that reads player types: the parser's world state
// (floats), the game log reader (doubles) and the coach's settings.
#ifndef KOLVADO_PHYSICS_PLAYER_PHYSICS_H
#define KOLVADO_PHYSICS_PLAYER_PHYSICS_H

// Room for the player types by id: the server announces 18 by default; a
// game log may hold more.
const int kMaxPlayerTypes = 64;

// The distance from a player's centre within which he can kick the ball:
// his size, his kickable margin and the ball's size.
template <typename Real>
inline Real kickable_area(Real player_size, Real kickable_margin, Real ball_size) {
  return player_size + kickable_margin + ball_size;
}

// The speed a dash can add in one step at full effort, per unit of power.
template <typename Real>
inline Real full_dash_rate(Real dash_power_rate, Real effort_max) {
  return dash_power_rate * effort_max;
}

// The speed that dashes of maxpower hold against the decay, at most
// speed_max: min(speed_max, maxpower * dash_power_rate * effort_max /
// (1 - decay)); speed_max for a decay of 1 or more.
template <typename Real>
inline Real real_top_speed(Real speed_max, Real maxpower, Real dash_power_rate, Real effort_max, Real decay) {
  const Real still = Real(1) - decay;
  if (still <= Real(0)) return speed_max;
  const Real top = maxpower * dash_power_rate * effort_max / still;
  return top < speed_max ? top : speed_max;
}

#endif
