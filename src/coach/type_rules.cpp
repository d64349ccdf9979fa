// The server's rules of type changes.
#include "coach/type_rules.h"

#include <algorithm>
#include <cmath>

namespace Coach2002 {

// Keeps a local copy of the server's counts so that a type change can be judged before it is sent.
// set_limits turns the parameters into limits, with seconds made cycles here (300 s at 100 ms is
// 3000); refusal only reads the counts, while changed and kicked_off update them. Changes at time
// 0 move players between types without costing a use or a substitution, and kicked_off then
// recounts from the final line-up.
int cycles_of(float seconds, float step_ms) {
  const double step = step_ms > 0.0f ? static_cast<double>(step_ms) : 100.0;
  const double cycles = static_cast<double>(seconds) * 1000.0 / step;
  if (!(cycles > 0.0)) return 0;
  return static_cast<int>(std::min(std::round(cycles), 1e9));
}

Type_Rules::Type_Rules() {
  for (int u = 0; u < kTeamSlots; ++u) type_[u] = -1;
}

void Type_Rules::set_limits(int player_types, int subs_max, int pt_max, bool allow_mult_default_type,
                            const Server_Param_Info& params) {
  // Type numbers below player_types_ index the count arrays, so it must not exceed their size.
  player_types_ = std::min(std::max(player_types, 0), kMaxPlayerTypes);
  subs_max_ = subs_max;
  pt_max_ = pt_max;
  allow_mult_default_ = allow_mult_default_type;
  // half_time is in seconds of simulated time; a negative half has no end.
  if (params.half_time < 0.0f) {
    normal_time_ = -1;
  } else {
    // Computed in double so that the product cannot overflow an int before the cap. Halves of 3000
    // cycles, two normal and none extra, give 6000.
    const double halves = static_cast<double>(cycles_of(params.half_time, params.simulator_step)) *
                              std::max(0.0, static_cast<double>(params.nr_normal_halfs)) +
                          static_cast<double>(cycles_of(params.extra_half_time, params.simulator_step)) *
                              std::max(0.0, static_cast<double>(params.nr_extra_halfs));
    normal_time_ = static_cast<int>(std::min(halves, 1e9));
  }
}

bool Type_Rules::free_uses(int type) const {
  if (type < 0 || type >= player_types_) return false;
  return unlimited(type) || used_[type] < pt_max_;
}

// The first rule that fails gives the word, so an unknown type during play_on is still refused for
// the play mode. The range checks on type and unum also guard the array reads after them.
const char* Type_Rules::refusal(int unum, bool present, int type, Play_Mode mode, int time) const {
  if (mode == play_on) return "cannot_sub_while_playon";
  if (normal_time_ >= 0 && time >= normal_time_) return "cannot_sub_while_penalty_shootouts";
  if (subs_ >= subs_max_) return "no_subs_left";
  if (type < 0 || type >= player_types_) return "out_of_range_player_type";
  if (!unlimited(type) && used_[type] > 0 && used_[type] >= pt_max_) return "no_left_of_that_type";
  if (unum < 1 || unum > 11 || !present) return "no_such_player";
  // A player who already has this type is exempt, as changing him to it adds nobody to the field.
  if (!unlimited(type) && on_field_[type] >= pt_max_ && !(substituted_[unum] && type_[unum] == type))
    return "max_of_that_type_on_field";
  return nullptr;
}

void Type_Rules::changed(int unum, int type, int time) {
  if (unum < 1 || unum > 11 || type < 0 || type >= kMaxPlayerTypes) return;
  const int old = substituted_[unum] ? type_[unum] : -1;
  // The old type loses its player but not its use: after the kick-off, going from type 3 to 5
  // lowers on_field_[3] and leaves used_[3].
  if (old >= 0 && on_field_[old] > 0) --on_field_[old];
  ++on_field_[type];
  type_[unum] = type;
  substituted_[unum] = true;
  if (time > 0) {
    ++subs_;
    ++used_[type];
  }
}

void Type_Rules::kicked_off(const int types[kTeamSlots]) {
  // Cleared first, or players changed before the kick-off would be counted twice.
  for (int t = 0; t < kMaxPlayerTypes; ++t) {
    on_field_[t] = 0;
    used_[t] = 0;
  }
  for (int u = 1; u <= 11; ++u) {
    type_[u] = types[u];
    substituted_[u] = types[u] >= 0;
    if (types[u] < 0 || types[u] >= kMaxPlayerTypes) continue;
    ++on_field_[types[u]];
    ++used_[types[u]];
  }
}

}  // namespace Coach2002
