// The choice of our own players' heterogeneous types by a rule (model, naive
// or random) and the online step that sends the changes before the first
// kick-off (and, when asked, substitutes tired players at a late stoppage)
// and records every reply. The worth model (type_worth.h), the roles
// (type_roles.h), the server's rules (type_rules.h) and the stamina estimate
// (stamina_estimate.h) live beside it.
#ifndef KOLVADO_COACH_TYPE_CHOICE_H
#define KOLVADO_COACH_TYPE_CHOICE_H

#include <string>
#include <vector>

#include "config/config.h"
#include "geometry/geometry.h"
#include "coach/type_roles.h"
#include "coach/type_rules.h"
#include "coach/type_worth.h"
#include "parser/types.h"
#include "stamina/stamina_model.h"

namespace Coach2002 {

using ::kTeamSlots;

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
  // Our players' stamina as estimated (kept by the caller); without it no
  // substitution is made.
  void set_stamina(const stamina::Stamina_Estimator* estimate) { stamina_ = estimate; }

  // Once per view: waits for the players to stand still before the first
  // kick-off, then sends the changes; later the substitutions.
  void process();
  // After every server message the parser read: the replies to our changes
  // and the server's own changes at the kick-off, as its type news.
  void on_message();
  // The same; the text itself is the parser's to read.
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
  // How far each field player's stamina falls short of lasting to the
  // half's end (below 0: it will not; a player whose capacity is out comes
  // lowest); false for a player not to be substituted.
  bool stamina_margin(int unum, int cycle, int half_end, int half_start, double* margin) const;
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
  // Before the first kick-off: views of cycle 0 in before_kick_off and our
  // players in the last of them.
  int views_before_kick_off_ = 0;
  int last_seen_ = 0;
  int stable_views_ = 0;
  TPoint last_pos_[kTeamSlots];
  Type_Role roles_[kTeamSlots];
  float depth_[kTeamSlots] = {};
  bool roles_read_ = false;
  // Changes sent whose reply has not come, oldest first (index into events_).
  std::vector<int> pending_;
  std::vector<Type_Event> events_;
  // Substitutions: the stamina estimate, the stoppages counted and the one
  // last acted on, the substitutions made in the first half, and each
  // player's last restore (the cycle his stamina was full; -1: the half's
  // start).
  const stamina::Stamina_Estimator* stamina_ = nullptr;
  bool in_stoppage_ = false;
  int stoppages_ = 0;
  int last_sub_stoppage_ = -1;
  int first_half_subs_ = 0;
  int restored_at_[kTeamSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace Coach2002

#endif
