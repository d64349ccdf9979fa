// The roles of our players read from where they stand before the kick-off:
// goalie, defence, midfield and attack by lines of depth.
#ifndef KOLVADO_COACH_TYPE_ROLES_H
#define KOLVADO_COACH_TYPE_ROLES_H

#include "config/config.h"
#include "parser/types.h"

namespace Coach2002 {

using ::kTeamSlots;

// ---- Roles from positions.

// The field players' places before the kick-off, by uniform number: present
// players only; the goalie (flagged in the view) takes the goalie role.
// Depth is x towards the opponents' goal (our side of the field decides the
// sign). Sorted by depth, the field players split into lines wherever two
// neighbours stand more than kLineGap apart: one line is all midfielders;
// with two, the back one defends and the front one attacks; with three or
// more the first is defence, the last attack and every line between midfield.
// depth[u] receives each player's depth (the forwardness used to order the
// naive choice). False when fewer than two field players stand there.
const float kLineGap = 3.0f;
bool read_roles(const TInfo& info, Type_Role roles[kTeamSlots], float depth[kTeamSlots]);

}  // namespace Coach2002

#endif
