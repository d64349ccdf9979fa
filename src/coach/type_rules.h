// The server's rules of type changes for our team: the uses of each type,
// the players of each type on the field, the substitutions, and the refusal
// the server would give to a change.
#ifndef KOLVADO_COACH_TYPE_RULES_H
#define KOLVADO_COACH_TYPE_RULES_H

#include "parser/types.h"

namespace Coach2002 {

using ::kTeamSlots;

// Cycles in seconds of simulated time at simulator_step milliseconds a cycle
// (100 when that is not positive); 0 to 1e9.
int cycles_of(float seconds, float step_ms);

// ---- The rules of the server.

// Our team's counts as the server keeps them: per type the players of that
// type on the field and the uses of the type (a use is a player of that type
// at the first kick-off, or a change after it), the changes after the
// kick-off, and each player's type (-1: the server has not given him one).
class Type_Rules {
 public:
  Type_Rules();
  // The server's parameters: player_types, subs_max, pt_max,
  // allow_mult_default_type; half_time (seconds), simulator_step,
  // nr_normal_halfs, extra_half_time and nr_extra_halfs.
  void set_limits(int player_types, int subs_max, int pt_max, bool allow_mult_default_type,
                  const Server_Param_Info& params);
  // The refusal the server would give to changing player unum (present in
  // the view or not) to type in play mode at game time; null when it would
  // accept. The words and their order are the server's.
  const char* refusal(int unum, bool present, int type, Play_Mode mode, int time) const;
  // The server accepted a change at game time.
  void changed(int unum, int type, int time);
  // The first kick-off: the server's own assignment has given every
  // player a type (types[u], -1 when not known); the uses start from them.
  void kicked_off(const int types[kTeamSlots]);
  int type_of(int unum) const { return unum >= 1 && unum <= 11 ? type_[unum] : -1; }
  int subs_used() const { return subs_; }
  int subs_max() const { return subs_max_; }
  int player_types() const { return player_types_; }
  int pt_max() const { return pt_max_; }
  // Type 0 has no limit of uses or players.
  bool unlimited(int type) const { return type == 0 && allow_mult_default_; }
  bool free_uses(int type) const;  // a use of type is still left

 private:
  int player_types_ = 18;
  int subs_max_ = 3;
  int pt_max_ = 1;
  bool allow_mult_default_ = false;
  int normal_time_ = 6000;  // cycles; no limit below 0
  int on_field_[kMaxPlayerTypes] = {};
  int used_[kMaxPlayerTypes] = {};
  int type_[kTeamSlots];
  bool substituted_[kTeamSlots] = {};
  int subs_ = 0;
};

}  // namespace Coach2002

#endif
