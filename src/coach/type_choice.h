// The choice of our own players' heterogeneous types: the worth model of a
// type for a role, the roles read from where the players stand before the
// kick-off, the server's rules of type changes, and the online step that
// sends the changes before the first kick-off (and, when asked, substitutes
// tired players at a late stoppage) and records every reply.
#ifndef KOLVADO_COACH_TYPE_CHOICE_H
#define KOLVADO_COACH_TYPE_CHOICE_H

#include <string>
#include <vector>

#include "config/config.h"
#include "geometry/geometry.h"
#include "parser/types.h"

namespace Coach2002 {

// Uniform numbers 1 to 11 index every per-player array; entry 0 is unused.
const int kTeamSlots = 12;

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

// ---- The choices.

// One type per player (types[u], -1: leave him alone) for the players whose
// role is given (roles) by the chosen rule: model (the greatest total worth,
// each type used at most pt_max times, type 0 without limit when the server
// allows; within a role the faster types to the more advanced players),
// naive (the ten types of the highest real top speed to the field players,
// the fastest to the most advanced; the goalie is left alone), or
// random (distinct types drawn with seed). present[u]: the player stands
// on the field. False when the types cannot be chosen (too few types).
bool choose_types(int rule, const Type_Worths& worths, const Type_Rules& rules, const bool present[kTeamSlots],
                  const Type_Role roles[kTeamSlots], const float depth[kTeamSlots], unsigned seed,
                  int types[kTeamSlots]);

// ---- The online step.

// Sends one "(change_player_type UNUM TYPE)"; 0 when sent.
typedef int (*Change_Function)(void* context, int unum, int type);

// One line of the record: a change sent and its reply, or a change the
// server made itself.
struct Type_Event {
  int cycle;
  int unum;
  int type;
  int old_type;   // -1: none yet
  Type_Role role;
  bool by_server;  // the server's own assignment at the kick-off
  bool substitution;  // after the kick-off: counts against subs_max
  std::string result;  // "ok", "sent" (no reply), "refused: WORD", "not sent: WORD"
};

class TType_Choice {
 public:
  TType_Choice();
  void attach(TConfig* config, const TInfo* info, const int* cycle, Change_Function change, void* context);

  // Once per view: waits for the players to stand still before the first
  // kick-off, then sends the changes; later the substitutions.
  void process();
  // Every server message: the replies to our changes and the server's own
  // changes at the kick-off.
  void on_message(const char* text);

  // The record and its parts.
  const std::vector<Type_Event>& events() const { return events_; }
  bool chosen() const { return chosen_; }
  const char* outcome() const { return outcome_.c_str(); }
  Type_Role role_of(int unum) const { return roles_[unum]; }
  const Type_Rules& rules() const { return rules_; }

  // The end-of-run report lines (standard output), and the record as JSON.
  std::string report_text() const;
  std::string json() const;
  // With export_stats on, the JSON record as folder/our_types.json; says on
  // standard output what was written. Nothing when assign_types is off.
  void write_report(const char* folder) const;

 private:
  void wait_and_choose();
  void send_change(int unum, int type, bool substitution);
  void note_kick_off();
  void substitution_step();
  void say(const std::string& line) const;
  // Why nothing was chosen when the first kick-off came first.
  std::string reason_not_chosen() const;
  // pt_max as the server keeps it: player_param's, else the server's default.
  int server_pt_max() const;
  void set_limits();
  Type_Role role_for_record(int unum) const;

  TConfig* config_ = nullptr;
  const TInfo* info_ = nullptr;
  const int* cycle_ = nullptr;
  Change_Function change_ = nullptr;
  void* context_ = nullptr;

  Type_Rules rules_;
  bool limits_set_ = false;
  bool chosen_ = false;     // the changes before the kick-off went out
  bool kicked_off_ = false;  // a view after the first kick-off came
  std::string outcome_ = "waiting";
  // Before the first kick-off: views of cycle 0 in before_kick_off, our
  // players in the last of them, a player_type message without its "(id N)",
  // and a player_param message that named pt_max.
  int views_before_kick_off_ = 0;
  int last_seen_ = 0;
  bool type_without_id_ = false;
  bool pt_max_named_ = false;
  int stable_views_ = 0;
  TPoint last_pos_[kTeamSlots];
  Type_Role roles_[kTeamSlots];
  float depth_[kTeamSlots] = {};
  bool roles_read_ = false;
  // Changes sent whose reply has not come, oldest first (index into events_).
  std::vector<int> pending_;
  std::vector<Type_Event> events_;
  // Substitutions: the stamina estimate, the stoppages counted and the one
  // last acted on.
  float effort_[kTeamSlots] = {};
  TPoint prev_vel_[kTeamSlots];
  bool prev_seen_[kTeamSlots] = {};
  int prev_cycle_ = -1;
  bool in_stoppage_ = false;
  int stoppages_ = 0;
  int last_sub_stoppage_ = -1;
};

}  // namespace Coach2002

#endif
