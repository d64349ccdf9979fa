// The exact estimator of the behaviour statistics: touches of the ball read
// from the flags of the views of later client versions (who kicked, who
// tackles) and each player's own kickable area, and from them passes,
// dribbles, interceptions, contested balls, shots and possession, into the
// same records, report, pass log and export as the classic estimator.
#ifndef KOLVADO_SBE_SBE_EXACT_H
#define KOLVADO_SBE_SBE_EXACT_H

#include <cstdio>
#include <string>

#include "config/config.h"
#include "geometry/field.h"
#include "sbe/sbe.h"
#include "sbe/sbe_records.h"
#include "sbe/type_source.h"
#include "parser/types.h"

// How a touch reached the ball.
enum Touch_Kind { touch_kick = 0, touch_tackle = 1, touch_catch = 2 };

// One player who touched the ball in the step before a view.
struct Touch {
  Team_Value team = our_team;
  int unum = 0;
  int kind = touch_kick;  // Touch_Kind
};

// The players of both teams who touched the ball in one step (at most all).
const int kMaxTouches = 2 * 11 + 1;

// One view as the movements read it: what happened in the step before it,
// and where everybody stood then and before.
struct Exact_Step {
  bool valid = false;
  int cycle = 0;
  int prev_cycle = 0;  // the cycle of the view before
  int mode = before_kick_off;
  int prev_mode = before_kick_off;
  int referee_event = no_event;
  int prev_referee_event = no_event;
  bool our_goal = false;  // our score rose since the view before
  bool their_goal = false;
  TPoint ball_pos;
  TPoint ball_vel;
  TPoint prev_ball_pos;
  TPoint prev_ball_vel;
  int touch_count = 0;
  Touch touches[kMaxTouches];
  bool seen[2][kTeamEntries] = {};
  TPoint pos[2][kTeamEntries];
  bool prev_seen[2][kTeamEntries] = {};
  TPoint prev_pos[2][kTeamEntries];
  float prev_body[2][kTeamEntries] = {};
  unsigned kick_flags[2] = {0, 0};  // bit unum: his kick flag in this view
  // bit unum: his foul flag began in this view, but the foul was in the
  // step before (his kick flag then hid it).
  unsigned late_fouls[2] = {0, 0};
  // bit unum: his kick in the step of a called foul, a touch only if the
  // next view shows him charged.
  unsigned foul_kicks[2] = {0, 0};
};

// What the estimator keeps of one player from the previous view.
struct Exact_Player_State {
  bool seen = false;
  TPoint pos;
  float body_angle = 0.0f;
  bool kick_flag = false;
  bool tackle_flag = false;
  bool foul_flag = false;
};

// The ball movement from a touch to the next touch or stoppage.
struct Exact_Movement {
  bool active = false;
  Team_Value team = our_team;
  int unum = 0;
  int start_cycle = 0;  // the view with the ball last at his feet
  int start_mode = before_kick_off;
  TPoint start;
  bool shot = false;
  bool left_reach = false;  // the ball left his kickable area since the touch
};

class TSBE_Exact {
 public:
  // As TSBE: the settings, the world state, the current cycle, the pass log.
  TSBE_Exact(TConfig* config, const TInfo* info, const int* cycle, const char* pass_log_path = "./datacomp/coachlog");
  ~TSBE_Exact();
  // Closes the pass log at the end of the run; a failed close is said and
  // noted among the config's output failures.
  void close_log();
  TSBE_Exact(const TSBE_Exact&) = delete;
  TSBE_Exact& operator=(const TSBE_Exact&) = delete;

  // Once per global view: every view is one step of the server, also those
  // that repeat the time of the previous one while play is stopped. The
  // movements follow one view behind the touches: the flag of a foul can
  // only show in the view after the step of the foul (below).
  void update_behavior_model();
  // Ends the run: the movements take the latest view too. The report and
  // the export come after it (log_report calls it).
  void finish();
  // The same 28 lines as the classic estimator's report.
  void log_report(bool flag);
  // The latest view as the estimator read it (its touches may still grow
  // with the next view).
  const Exact_Step& latest_step() const { return steps_[current_]; }

  // Where the types not announced are read (the chain's inference of both
  // teams' types, updated with this view before the estimator reads it);
  // without one they stay unknown.
  void set_type_source(const Type_Source* source) { types_ = source; }
  // The type the statistics take for a player: announced (ours), type 0 for
  // a goalie no type change named, the type source's, or -1 when none is
  // known yet.
  int player_type_of(Team_Value team, int unum) const;
  // His kickable area: that of his type, or the widest of all types while
  // it is unknown.
  float kickable_area_of(Team_Value team, int unum) const;
  // The widest kickable area of the announced types (or of the server's
  // range when none was announced).
  float widest_kickable_area() const;

  int last_cycle = 0;
  int views = 0;
  Exact_Movement movement;
  // Possession: who had the ball within his own kickable area in the
  // latest view (as Ball_State's handler and uniforms).
  int handler = handler_nobody;
  int our_handler = 0;
  int their_handler = 0;
  bool kick_counted = false;
  Player_Info our_players[kTeamEntries];
  Player_Info their_players[kTeamEntries];
  Team_Info our_stats;
  Team_Info their_stats;
  std::FILE* log_file = nullptr;  // the pass log; null when disabled

 private:
  const World_Player_Info& world(Team_Value team, int unum) const {
    return team == our_team ? info_->teammates[unum] : info_->opponents[unum];
  }
  Exact_Player_State& state(Team_Value team, int unum) { return players_[team][unum]; }
  const Exact_Player_State& state(Team_Value team, int unum) const { return players_[team][unum]; }
  Player_Info* record_of(Team_Value team, int unum) {
    return team == our_team ? &our_players[unum] : &their_players[unum];
  }
  Team_Info& stats_of(Team_Value team) { return team == our_team ? our_stats : their_stats; }
  Team_Side side_of(Team_Value team) const;

  bool ball_changed() const;
  void work_out_areas();
  void fill_step(Exact_Step* step);
  void find_touches(Exact_Step* step);
  void add_late_fouls(const Exact_Step& step, Exact_Step* pending);
  bool kick_explains_push(const Exact_Step& step, Team_Value team, int unum) const;
  bool within_tackle_reach(TPoint player, float body_angle, TPoint ball) const;
  // The player of team with ball in his tackle area (places and bodies of
  // the view before step), nearest to it; 0 when none.
  int nearest_tackler(const Exact_Step& step, Team_Value team) const;
  void update_possession(const Exact_Step& step);
  // The field and ball of the server, for the shot tests (field.h).
  field::Pitch pitch() const;
  int goal_area_reached(TPoint pos, TPoint vel) const;
  bool is_shot(const Exact_Step& step, Team_Value team) const;
  int attacked_goal(Team_Value team) const;

  void resolve(const Exact_Step& step);
  void resolve_touches(const Exact_Step& step);
  void resolve_stoppage(const Exact_Step& step);
  void start_movement(const Exact_Step& step, const Touch& touch);
  void end_pass(const Exact_Step& step, int outcome, Team_Value receiver_team, int receiver);
  void end_shot(const Exact_Step& step, int outcome, Team_Value other_team, int other);
  void end_dribble(const Exact_Step& step);
  void write_pass_line(const Exact_Step& step, int start_cycle, bool success);
  void remember_view();

  TConfig* config_;
  const TInfo* info_;
  const int* cycle_;
  const Type_Source* types_ = nullptr;
  std::string pass_log_path_;  // named when a write fails
  Exact_Player_State players_[2][kTeamEntries];
  // Each player's kickable area for the view being read (as
  // kickable_area_of gives it), worked out once per view.
  float areas_[2][kTeamEntries] = {};
  float widest_ = 0.0f;
  int widest_types_ = -1;  // the count of announced types widest_ is for
  // The latest view and the one before, which the movements have not read.
  Exact_Step steps_[2];
  int current_ = 0;
  bool have_previous_ = false;
  TPoint prev_ball_pos_;
  TPoint prev_ball_vel_;
  int prev_mode_ = before_kick_off;
  int prev_cycle_ = 0;
  int prev_our_score_ = 0;
  int prev_their_score_ = 0;
  int prev_catches_ = 0;
};

#endif
