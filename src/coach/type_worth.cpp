// The worth model of the player types.
#include "coach/type_worth.h"

#include <algorithm>
#include <cmath>

namespace Coach2002 {

namespace {

// Rates every known player type for every role. type_features derives the raw values, and
// type_worths finds each feature's lowest and highest value over the known types, scales to 0 to 1
// between them and adds the results with the role's weights. The range must be complete before
// anything is scaled, hence two passes. A worth therefore compares types within one set only.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

float real_top_speed(const Player_Type_Info& type, float maxpower) {
  return type.real_top_speed(maxpower);
}

void type_features(const Player_Type_Info& type, const Server_Param_Info& params, float features[kTypeFeatures]) {
  const float top = real_top_speed(type, params.maxpower);
  features[feature_speed] = top;
  features[feature_accel] = std::min(type.player_speed_max, params.maxpower * type.dash_power_rate * type.effort_max);
  // The dash power that holds the top speed, the stamina it drains beyond
  // the recovery of a cycle, and the reserve above the effort threshold.
  const float rate = type.full_dash_rate();
  // Each cycle decay takes top * (1 - player_decay) of the speed, and the dash must give it back.
  // With top 1.0, decay 0.4 and rate 0.006 the power is 0.6 / 0.006 = 100.
  const float hold = rate > 0.0f ? std::min(params.maxpower, top * (1.0f - type.player_decay) / rate) : params.maxpower;
  const float drain = hold - type.stamina_inc_max;
  const float reserve = params.stamina_max * (1.0f - params.effort_dec_thr) + type.extra_stamina;
  // With a reserve of 5600 and a drain of 55 a cycle this is about 102 cycles before the cap. When
  // recovery covers the dash, the stamina never runs down and the type gets the cap.
  features[feature_stamina] = drain > 0.0f ? std::min(kStaminaCyclesCap, reserve / drain) : kStaminaCyclesCap;
  features[feature_kick_area] = type.kickable_area(params.ball_size);
  // Negated, as are the moments of inertia below, so that the smallest value scales to 1.
  features[feature_kick_noise] = -type.kick_rand;
  features[feature_turn] = -type.inertia_moment;
  features[feature_catch] = type.catchable_area_l_stretch;
}

Type_Worths type_worths(const TInfo& info, const float (&weights)[kTypeRoles][kTypeFeatures]) {
  Type_Worths w;
  w.type_count = std::min(info.player_type_count, kMaxPlayerTypes);
  float raw[kMaxPlayerTypes][kTypeFeatures] = {};
  float low[kTypeFeatures];
  float high[kTypeFeatures];
  bool any = false;
  for (int t = 0; t < w.type_count; ++t) {
    if (!info.player_types[t].known) continue;
    w.known[t] = true;
    type_features(info.player_types[t], info.server_params, raw[t]);
    w.speed[t] = raw[t][feature_speed];
    for (int f = 0; f < kTypeFeatures; ++f) {
      // The first known type sets both bounds, which hold no value before it.
      if (!any || raw[t][f] < low[f]) low[f] = raw[t][f];
      if (!any || raw[t][f] > high[f]) high[f] = raw[t][f];
    }
    any = true;
  }
  for (int t = 0; t < w.type_count; ++t) {
    if (!w.known[t]) continue;
    for (int r = 0; r < kTypeRoles; ++r) {
      float sum = 0.0f;
      for (int f = 0; f < kTypeFeatures; ++f) {
        // A spread within the rounding of the values is no spread.
        const float span = high[f] - low[f];
        const float size = std::max(1.0f, std::max(std::fabs(high[f]), std::fabs(low[f])));
        // Speeds from 1.00 to 1.10 put 1.05 at 0.5, so a weight of 2 adds 1. A feature equal in
        // all types adds 0, which also avoids dividing by a zero span.
        const float scaled = span > 1e-4f * size ? clamp01((raw[t][f] - low[f]) / span) : 0.0f;
        sum += weights[r][f] * scaled;
      }
      w.worth[r][t] = sum;
    }
  }
  return w;
}

}  // namespace Coach2002
