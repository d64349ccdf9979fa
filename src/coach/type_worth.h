// The worth model of the player types: each type's features (real top
// speed, acceleration, stamina, kickable area, kick noise, turning, catching)
// and its worth for each role, the weighted sum of the features scaled over
// the announced types.
#ifndef KOLVADO_COACH_TYPE_WORTH_H
#define KOLVADO_COACH_TYPE_WORTH_H

#include "config/config.h"
#include "parser/types.h"

namespace Coach2002 {

// ---- The worth model.

// min(player_speed_max, maxpower * dash_power_rate * effort_max / (1 - player_decay)).
float real_top_speed(const Player_Type_Info& type, float maxpower);

// The raw value of every feature of one type, each the larger the better:
// real top speed; the speed of one full dash from a stand; the cycles of
// running at top speed before the stamina falls to the effort threshold
// (at most kStaminaCyclesCap); the kickable area; minus kick_rand; minus
// inertia_moment; catchable_area_l_stretch.
const float kStaminaCyclesCap = 1000.0f;
void type_features(const Player_Type_Info& type, const Server_Param_Info& params, float features[kTypeFeatures]);

// The worth of every announced type for every role: the weighted sum of its
// features, each scaled from 0 (worst announced type) to 1 (best); a feature
// equal for every type (within 1e-4 of its size: rounding) scales to 0. Types not announced get no worth.
struct Type_Worths {
  int type_count = 0;
  bool known[kMaxPlayerTypes] = {};
  float worth[kTypeRoles][kMaxPlayerTypes] = {};
  float speed[kMaxPlayerTypes] = {};  // real top speed
};
Type_Worths type_worths(const TInfo& info, const float (&weights)[kTypeRoles][kTypeFeatures]);

}  // namespace Coach2002

#endif
