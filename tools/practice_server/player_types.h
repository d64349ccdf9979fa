// The 18 player types of a practice match, drawn as the simulator draws
// them from its defaults and the player_param ranges, and the message that
// announces one of them.
#ifndef KOLVADO_PRACTICE_SERVER_PLAYER_TYPES_H
#define KOLVADO_PRACTICE_SERVER_PLAYER_TYPES_H

#include <cstdint>
#include <string>
#include <vector>

namespace practice {

const int kPlayerTypes = 18;

struct Player_Type {
  int id = 0;
  double player_speed_max = 1.05;
  double stamina_inc_max = 45.0;
  double player_decay = 0.4;
  double inertia_moment = 5.0;
  double dash_power_rate = 0.006;
  double player_size = 0.3;
  double kickable_margin = 0.7;
  double kick_rand = 0.1;
  double extra_stamina = 50.0;
  double effort_max = 1.0;
  double effort_min = 0.6;
  double kick_power_rate = 0.027;
  double foul_detect_probability = 0.5;
  double catchable_area_l_stretch = 1.0;

  // Distance within which this type may kick: player size, kickable
  // margin and the ball's size (1.085 for the default type).
  double kickable_area() const { return player_size + kickable_margin + 0.085; }
};

// Type 0 is the default player; types 1 to 17 trade one parameter against
// another within the player_param ranges (player_decay against
// inertia_moment, dash_power_rate against stamina_inc_max, kickable_margin
// against kick_rand, extra_stamina against the efforts), each drawn again
// until its top speed lies between 0.75 and 1.05, as the simulator does.
// The same seed gives the same types.
std::vector<Player_Type> make_player_types(uint64_t seed);

// "(player_type (id 3)(player_speed_max 1.05)(stamina_inc_max 44.3)...)":
// the eleven values every client version gets, then from version 14
// kick_power_rate, foul_detect_probability and catchable_area_l_stretch,
// from version 18 the observation lengths, from 19 the noise rates, as the
// simulator prints them.
std::string player_type_message(const Player_Type& type, double client_version);

}  // namespace practice

#endif
