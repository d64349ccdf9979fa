// Drawing the player types and printing their announcements.
#include "practice_server/player_types.h"

#include <cmath>

#include "practice_server/random.h"
#include "practice_server/wire.h"

namespace practice {

namespace {
// The simulator's defaults and the player_param ranges.
const double kDefaultDecay = 0.4;
const double kDefaultInertia = 5.0;
const double kDefaultDashPowerRate = 0.006;
const double kDefaultStaminaInc = 45.0;
const double kDefaultKickableMargin = 0.7;
const double kDefaultKickRand = 0.1;
const double kDefaultExtraStamina = 50.0;
const double kDefaultEffortMax = 1.0;
const double kDefaultEffortMin = 0.6;
const double kMaxPower = 100.0;
// Lower bound for a drawn type's top speed; the upper one is the type's own player_speed_max,
// which the drawing leaves at 1.05.
const double kSpeedMaxMin = 0.75;
// Bounds the redrawing, so the loop ends even when no draw fits; the values of the last trial then
// stay.
const int kMaxTrials = 1000;

void append_field(std::string* out, const char* name, double value) {
  out->push_back('(');
  out->append(name);
  out->push_back(' ');
  append_real(out, value);
  out->push_back(')');
}
}  // namespace

std::vector<Player_Type> make_player_types(uint64_t seed) {
  std::vector<Player_Type> types(kPlayerTypes);
  // The constant gives the types a generator seed different from the plain seed, while equal seeds
  // still yield equal types.
  Random random(seed ^ 0x5eed5eedULL);
  for (int id = 0; id < kPlayerTypes; ++id) {
    Player_Type& t = types[static_cast<size_t>(id)];
    t.id = id;
    // Type 0 keeps the defaults of the struct and uses up no random numbers.
    if (id == 0) continue;
    for (int trial = 0; trial < kMaxTrials; ++trial) {
      // One draw moves both values of a pair, so an advantage is paid for: decay 0.1 gives
      // player_decay 0.5 and inertia_moment 7.5.
      const double decay = random.uniform(-0.1, 0.1);
      t.player_decay = kDefaultDecay + decay;
      t.inertia_moment = kDefaultInertia + decay * 25.0;
      const double dash = random.uniform(-0.0012, 0.0008);
      t.dash_power_rate = kDefaultDashPowerRate + dash;
      // The factor is negative, so a stronger dash recovers less: dash 0.0008 gives 45 - 4.8 =
      // 40.2, dash -0.0012 gives 52.2.
      t.stamina_inc_max = kDefaultStaminaInc + dash * -6000.0;
      const double margin = random.uniform(-0.1, 0.1);
      t.kickable_margin = kDefaultKickableMargin + margin;
      // A wider margin brings a noisier kick: 0.8 goes with kick_rand 0.2, and 0.6 with
      // practically none.
      t.kick_rand = kDefaultKickRand + margin;
      const double extra = random.uniform(0.0, 50.0);
      t.extra_stamina = kDefaultExtraStamina + extra;
      // Both efforts fall by the same amount, so their distance stays 0.4; extra 50 gives 0.8 and
      // 0.4.
      t.effort_max = kDefaultEffortMax + extra * -0.004;
      t.effort_min = kDefaultEffortMin + extra * -0.004;
      t.catchable_area_l_stretch = random.uniform(1.0, 1.3);
      // The speed at which a full dash just replaces what decay takes away. The defaults give 100
      // * 0.006 * 1.0 / 0.6 = 1.0, which is accepted; decay 0.5 with rate 0.0068 and full effort
      // gives 1.36 and is drawn again.
      const double speed = kMaxPower * t.dash_power_rate * t.effort_max / (1.0 - t.player_decay);
      if (speed > kSpeedMaxMin - 1e-6 && speed < t.player_speed_max + 1e-6) break;
    }
  }
  return types;
}

std::string player_type_message(const Player_Type& t, double client_version) {
  std::string m = "(player_type (id ";
  m += std::to_string(t.id);
  m += ')';
  append_field(&m, "player_speed_max", t.player_speed_max);
  append_field(&m, "stamina_inc_max", t.stamina_inc_max);
  append_field(&m, "player_decay", t.player_decay);
  append_field(&m, "inertia_moment", t.inertia_moment);
  append_field(&m, "dash_power_rate", t.dash_power_rate);
  append_field(&m, "player_size", t.player_size);
  append_field(&m, "kickable_margin", t.kickable_margin);
  append_field(&m, "kick_rand", t.kick_rand);
  append_field(&m, "extra_stamina", t.extra_stamina);
  append_field(&m, "effort_max", t.effort_max);
  append_field(&m, "effort_min", t.effort_min);
  // The version checks are cumulative, so a client of version 19 gets this block and both later
  // ones. Of these three values only the stretch differs between types.
  if (client_version >= 14.0) {
    append_field(&m, "kick_power_rate", t.kick_power_rate);
    append_field(&m, "foul_detect_probability", t.foul_detect_probability);
    append_field(&m, "catchable_area_l_stretch", t.catchable_area_l_stretch);
  }
  if (client_version >= 18.0) {
    // The diagonal of the 105 by 68 pitch, about 125.1, is the longest distance between two points
    // on it, so limits set to it do not bite inside the field.
    const double pitch_diagonal = std::sqrt(105.0 * 105.0 + 68.0 * 68.0);
    append_field(&m, "unum_far_length", 20.0);
    append_field(&m, "unum_too_far_length", 40.0);
    append_field(&m, "team_far_length", pitch_diagonal);
    append_field(&m, "team_too_far_length", pitch_diagonal);
    append_field(&m, "player_max_observation_length", pitch_diagonal);
    append_field(&m, "ball_vel_far_length", 20.0);
    append_field(&m, "ball_vel_too_far_length", 40.0);
    append_field(&m, "ball_max_observation_length", pitch_diagonal);
    append_field(&m, "flag_chg_far_length", 20.0);
    append_field(&m, "flag_chg_too_far_length", 40.0);
    append_field(&m, "flag_max_observation_length", pitch_diagonal);
  }
  if (client_version >= 19.0) {
    append_field(&m, "dist_noise_rate", 0.0125);
    append_field(&m, "focus_dist_noise_rate", 0.0125);
    append_field(&m, "land_dist_noise_rate", 0.00125);
    append_field(&m, "land_focus_dist_noise_rate", 0.00125);
  }
  m += ')';
  return m;
}

}  // namespace practice
