// The roles of our players: from their places before the kick-off, from
// where they played in recorded matches, and from the settings.
#include "coach/type_roles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Coach2002 {

// Gives the uniform numbers 1 to 11 their roles from one view before the kick-off, from the
// settings, or from depths summed over play_on cycles. Both position routes flip coordinates by
// side, so a greater depth is nearer the opponents' goal, then sort the field players by depth and
// cut that order into lines. read_roles resets every role, so apply_role_settings must come after
// it. For recorded play, observe fills a Role_Tally view by view, add merges matches, encode and
// decode carry it as text, and roles_from_play and roles_file_text read the sums.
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
    // The gap is taken between neighbours, not from the start of the line: depths -20, -18, -16
    // and -5 give two lines, the first 4 m deep. A gap of exactly kLineGap does not split.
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

// ---- The settings.

int apply_role_settings(const TConfig& config, const TInfo& info, Type_Role roles[kTeamSlots]) {
  int taken = 0;
  for (int u = 1; u <= 11; ++u) {
    const int role = config.role_settings[u];
    // A setting outside the role range leaves the role as it was read. Whether the player was seen
    // is not checked, so an absent number takes its setting too and is counted.
    if (role < 0 || role >= kTypeRoles || info.teammates[u].goalie) continue;
    roles[u] = static_cast<Type_Role>(role);
    ++taken;
  }
  return taken;
}

// ---- Roles from where the players played.

void Role_Tally::observe(const TInfo& info, int cycle) {
  // Only the last counted cycle is remembered, so views must come in order for a cycle to count
  // once.
  if (info.play_mode != play_on || cycle == last_cycle) return;
  last_cycle = cycle;
  const double sign = info.side == side_left ? 1.0 : -1.0;
  for (int u = 1; u <= 11; ++u) {
    const World_Player_Info& p = info.teammates[u];
    if (!p.seen) continue;
    depth_sum[u] += sign * static_cast<double>(p.pos.x);
    // Width takes the same sign as depth: the right side's pitch is turned by half a circle, which
    // keeps a player's flank the same whichever side the team plays on.
    width_sum[u] += sign * static_cast<double>(p.pos.y);
    ++cycles[u];
    if (p.goalie) ++goalie_cycles[u];
  }
}

// last_cycle is left alone, since cycle numbers of another match say nothing about the views this
// tally has counted.
void Role_Tally::add(const Role_Tally& other) {
  for (int u = 1; u <= 11; ++u) {
    depth_sum[u] += other.depth_sum[u];
    width_sum[u] += other.width_sum[u];
    cycles[u] += other.cycles[u];
    goalie_cycles[u] += other.goalie_cycles[u];
  }
}

bool Role_Tally::empty() const {
  for (int u = 1; u <= 11; ++u)
    if (cycles[u] > 0) return false;
  return true;
}

std::string Role_Tally::encode() const {
  std::string text;
  char number[64];
  for (int u = 1; u <= 11; ++u) {
    // Seventeen significant digits bring a double back unchanged, so a tally read back gives the
    // same means. decode expects this order of the four values.
    std::snprintf(number, sizeof number, "%s%ld %ld %.17g %.17g", u > 1 ? " " : "", cycles[u], goalie_cycles[u],
                  depth_sum[u], width_sum[u]);
    text += number;
  }
  return text;
}

bool Role_Tally::decode(const std::string& text) {
  // Read into a fresh tally first, so a bad line leaves this one untouched. On success last_cycle
  // is back at -1, because the text does not carry it.
  Role_Tally read;
  const char* at = text.c_str();
  for (int u = 1; u <= 11; ++u) {
    char* end = nullptr;
    read.cycles[u] = std::strtol(at, &end, 10);
    if (end == at || read.cycles[u] < 0) return false;
    at = end;
    read.goalie_cycles[u] = std::strtol(at, &end, 10);
    // observe raises goalie_cycles only together with cycles, so a greater goalie count cannot
    // come from a real tally.
    if (end == at || read.goalie_cycles[u] < 0 || read.goalie_cycles[u] > read.cycles[u]) return false;
    at = end;
    read.depth_sum[u] = std::strtod(at, &end);
    // strtod also accepts "nan" and "inf", which would spoil every later mean and the sort.
    if (end == at || !std::isfinite(read.depth_sum[u])) return false;
    at = end;
    read.width_sum[u] = std::strtod(at, &end);
    if (end == at || !std::isfinite(read.width_sum[u])) return false;
    at = end;
  }
  while (*at == ' ') ++at;
  // After the 44 numbers only spaces may follow; a further number or a line end makes the line no
  // tally.
  if (*at != '\0') return false;
  *this = read;
  return true;
}

namespace {

// The sum is not divided by the number of players, so a long loose line costs more than a short
// one equally loose.
double squared_spread(const double* v, int from, int to) {
  if (to <= from) return 0.0;
  double mean = 0.0;
  for (int i = from; i < to; ++i) mean += v[i];
  mean /= static_cast<double>(to - from);
  double sum = 0.0;
  for (int i = from; i < to; ++i) sum += (v[i] - mean) * (v[i] - mean);
  return sum;
}

}  // namespace

// Tries every pair of cuts and keeps the least total spread. Depths -30, -28, -10, -8 and 5 give
// midfield 2 and attack 4, at a cost of 2 + 2 + 0 = 4. Below three depths no cut is tried and the
// outputs stay 1 and 2.
void split_three_lines(const double* sorted, int n, int* midfield, int* attack) {
  double best = -1.0;
  *midfield = 1;
  *attack = 2;
  // Every split into three non-empty runs (at most 36 for ten players);
  // ties go to the first found (the deeper cuts).
  for (int a = 1; a + 1 < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      const double spread =
          squared_spread(sorted, 0, a) + squared_spread(sorted, a, b) + squared_spread(sorted, b, n);
      // The small margin keeps rounding error from letting a later, equal split replace the first.
      if (best < 0.0 || spread < best - 1e-9) {
        best = spread;
        *midfield = a;
        *attack = b;
      }
    }
  }
}

int roles_from_play(const Role_Tally& tally, Type_Role roles[kTeamSlots], bool has[kTeamSlots]) {
  int goalie = 0;
  int count = 0;
  for (int u = 0; u < kTeamSlots; ++u) {
    roles[u] = role_midfielder;
    has[u] = u >= 1 && u <= 11 && tally.cycles[u] > 0;
    if (!has[u]) continue;
    ++count;
    // The comparison is strict, so on equal goalie cycles the lower number keeps the role. A
    // player flagged less often is sorted with the field players.
    if (tally.goalie_cycles[u] > 0 && (goalie == 0 || tally.goalie_cycles[u] > tally.goalie_cycles[goalie])) goalie = u;
  }
  if (goalie != 0) roles[goalie] = role_goalie;
  int field[kTeamSlots];
  double depth[kTeamSlots];
  int n = 0;
  for (int u = 1; u <= 11; ++u) {
    if (!has[u] || u == goalie) continue;
    field[n++] = u;
  }
  // Called only for numbers with has set, whose cycles are above 0, so the division is defined.
  auto mean = [&](int u) { return tally.depth_sum[u] / static_cast<double>(tally.cycles[u]); };
  std::stable_sort(field, field + n, [&](int a, int b) { return mean(a) < mean(b); });
  for (int i = 0; i < n; ++i) depth[i] = mean(field[i]);
  if (n == 2) {
    roles[field[0]] = role_defender;
    roles[field[1]] = role_forward;
  } else if (n >= 3) {
    int midfield = 1;
    int attack = 2;
    split_three_lines(depth, n, &midfield, &attack);
    for (int i = 0; i < n; ++i)
      roles[field[i]] = i < midfield ? role_defender : (i < attack ? role_midfielder : role_forward);
  }
  return count;
}

std::string roles_file_text(const Role_Tally& tally, const std::string& team, int matches) {
  Type_Role roles[kTeamSlots];
  bool has[kTeamSlots];
  // roles_from_play fills roles and has for every slot, and both loops below rely on has to skip
  // numbers without cycles, which would divide by zero.
  if (roles_from_play(tally, roles, has) == 0) return std::string();
  long most = 0;
  for (int u = 1; u <= 11; ++u) most = std::max(most, tally.cycles[u]);
  std::string text;
  char line[512];
  // Every line short enough for one read of the settings (99 characters).
  std::snprintf(line, sizeof line,
                "# The roles of %.40s's players from where they played:\n"
                "# the mean place over the play_on cycles of %d %s (at most %ld cycles a player);\n"
                "# depth: metres towards the opponents' goal, width: across (the right side's mirrored).\n"
                "# Lines the coach's settings take: append them to coach.conf.\n",
                team.c_str(), matches, matches == 1 ? "match" : "matches", most);
  text += line;
  for (int u = 1; u <= 11; ++u) {
    if (!has[u]) continue;
    const double cycles = static_cast<double>(tally.cycles[u]);
    std::snprintf(line, sizeof line, "# player %d: depth %.1f width %.1f, %ld cycles\n", u, tally.depth_sum[u] / cycles,
                  tally.width_sum[u] / cycles, tally.cycles[u]);
    text += line;
  }
  for (int u = 1; u <= 11; ++u) {
    if (!has[u]) continue;
    std::snprintf(line, sizeof line, "role_%d %s\n", u, kTypeRoleNames[roles[u]]);
    text += line;
  }
  return text;
}

}  // namespace Coach2002
