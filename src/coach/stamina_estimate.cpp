// The stamina of our players estimated from their movement.
#include "coach/stamina_estimate.h"

#include <algorithm>
#include <cmath>

namespace Coach2002 {

bool Stamina_Estimate::update(const TInfo& info, int cycle) {
  const Server_Param_Info& sp = info.server_params;
  if (cycle == prev_cycle_) return false;
  const bool consecutive = prev_cycle_ >= 0 && static_cast<long long>(cycle) == prev_cycle_ + 1LL;
  for (int u = 1; u <= 11; ++u) {
    const World_Player_Info& p = info.teammates[u];
    const int t = p.player_type;
    const Player_Type_Info type = t >= 0 && t < kMaxPlayerTypes && info.player_types[t].known
                                      ? info.player_types[t]
                                      : Player_Type_Info();
    const float capacity = sp.stamina_max + type.extra_stamina;
    if (prev_cycle_ < 0 || !prev_seen_[u]) stamina_[u] = capacity;
    if (consecutive && p.seen && prev_seen_[u]) {
      // A view shows the velocity after the step's decay: the player moved
      // by v / decay, of which the previous view's v came unpushed.
      const float decay = type.player_decay > 0.1f ? type.player_decay : 0.1f;
      const float ax = p.vel.x / decay - prev_vel_[u].x;
      const float ay = p.vel.y / decay - prev_vel_[u].y;
      const float rate = type.full_dash_rate();
      float power = rate > 0.0f ? std::sqrt(ax * ax + ay * ay) / rate : 0.0f;
      power = std::min(power, sp.maxpower);
      stamina_[u] = std::min(capacity, std::max(0.0f, stamina_[u] - power + type.stamina_inc_max));
    }
    prev_seen_[u] = p.seen;
    prev_vel_[u] = p.vel;
  }
  prev_cycle_ = cycle;
  return true;
}

}  // namespace Coach2002
