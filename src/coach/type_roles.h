// The roles of our players read from where they stand before the kick-off
// (goalie, defence, midfield and attack by lines of depth), from where they
// played in recorded matches (their mean depth over the play_on cycles), and
// as the settings give them.
#ifndef KOLVADO_COACH_TYPE_ROLES_H
#define KOLVADO_COACH_TYPE_ROLES_H

#include <string>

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

// The roles the settings give (role_N) over the ones read: every number
// the settings name takes its role from them, except the player the view
// flags goalie, who stays the goalie. Returns how many numbers took theirs.
int apply_role_settings(const TConfig& config, const TInfo& info, Type_Role roles[kTeamSlots]);

// ---- Roles from where the players played.

// Each of our players' depth summed over the play_on cycles of one match or
// more (one view a cycle), the cycles he was in the view, and those in
// which he was flagged goalie.
struct Role_Tally {
  double depth_sum[kTeamSlots] = {};
  double width_sum[kTeamSlots] = {};
  long cycles[kTeamSlots] = {};
  long goalie_cycles[kTeamSlots] = {};
  int last_cycle = -1;

  // A view of cycle: counted once a cycle, and only in play_on.
  void observe(const TInfo& info, int cycle);
  // Another match's tally added to this one.
  void add(const Role_Tally& other);
  bool empty() const;
  // As one line of numbers, and read back; false for a line that is no
  // tally.
  std::string encode() const;
  bool decode(const std::string& text);
};

// The roles from the mean depths: the goalie is the player flagged goalie
// in the most cycles; the field players, sorted by mean depth, split into
// three lines (defence, midfield, attack) where the lines are tightest (the
// least sum of squared distances from each player's depth to his line's
// mean, every line at least one player). Two field players: the back one
// defends, the front one attacks; one: a midfielder. has[u] tells the
// numbers that were in the view in play_on at all (the others get no role).
// Returns the count of numbers with a role.
int roles_from_play(const Role_Tally& tally, Type_Role roles[kTeamSlots], bool has[kTeamSlots]);

// The split of n depths, sorted from the back, into three lines: the first
// index of the midfield and of the attack (n >= 3).
void split_three_lines(const double* sorted, int n, int* midfield, int* attack);

// The roles file of a team from its tally: comment lines that say where it
// comes from and each player's mean place, and one line role_N ROLE for
// every number in the view in play_on, lines the settings take as they are.
// Empty when no player of the team was in the view in play_on.
std::string roles_file_text(const Role_Tally& tally, const std::string& team, int matches);

}  // namespace Coach2002

#endif
