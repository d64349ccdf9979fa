// The estimate of our players' stamina from their movement alone: the dash
// power that explains each change of velocity between views of consecutive
// cycles, less the recovery of a cycle.
#ifndef KOLVADO_COACH_STAMINA_ESTIMATE_H
#define KOLVADO_COACH_STAMINA_ESTIMATE_H

#include "geometry/geometry.h"
#include "parser/types.h"

namespace Coach2002 {

class Stamina_Estimate {
 public:
  // One view of cycle: false (nothing changes) when the cycle is the last
  // one seen. A player not seen in the view before starts full (stamina_max
  // plus his type's extra_stamina).
  bool update(const TInfo& info, int cycle);
  // A player restored to stamina (a type change, half time).
  void restore(int unum, float stamina) { stamina_[unum] = stamina; }
  float of(int unum) const { return stamina_[unum]; }

 private:
  float stamina_[kTeamSlots] = {};
  TPoint prev_vel_[kTeamSlots];
  bool prev_seen_[kTeamSlots] = {};
  int prev_cycle_ = -1;
};

}  // namespace Coach2002

#endif
