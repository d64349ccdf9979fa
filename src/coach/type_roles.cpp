// The roles of our players from their places before the kick-off.
#include "coach/type_roles.h"

#include <algorithm>

namespace Coach2002 {

bool read_roles(const TInfo& info, Type_Role roles[kTeamSlots], float depth[kTeamSlots]) {
  const float sign = info.side == side_left ? 1.0f : -1.0f;
  int field[kTeamSlots];
  int count = 0;
  for (int u = 1; u <= 11; ++u) {
    roles[u] = role_midfielder;
    depth[u] = 0.0f;
    const World_Player_Info& p = info.teammates[u];
    if (!p.seen) continue;
    depth[u] = sign * p.pos.x;
    if (p.goalie) {
      roles[u] = role_goalie;
      continue;
    }
    field[count++] = u;
  }
  if (count < 2) return false;
  std::stable_sort(field, field + count, [&](int a, int b) { return depth[a] < depth[b]; });
  // Line index of each field player, from the back.
  int line[kTeamSlots] = {};
  int lines = 1;
  for (int i = 1; i < count; ++i) {
    if (depth[field[i]] - depth[field[i - 1]] > kLineGap) ++lines;
    line[i] = lines - 1;
  }
  for (int i = 0; i < count; ++i) {
    Type_Role role = role_midfielder;
    if (lines >= 2 && line[i] == 0) role = role_defender;
    if (lines >= 2 && line[i] == lines - 1) role = role_forward;
    roles[field[i]] = role;
  }
  return true;
}

}  // namespace Coach2002
