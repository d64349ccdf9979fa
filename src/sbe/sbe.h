// Behaviour statistics: kicks, passes, dribbles, shots and possession of
// both teams, from the global view of every cycle; the pass log and the
// end-of-run report.
#ifndef KOLVADO_SBE_SBE_H
#define KOLVADO_SBE_SBE_H

#include <cstdio>
#include <string>

#include "config/config.h"
#include "sbe/sbe_records.h"
#include "parser/types.h"

// Who had the ball within kickable distance. The first two values coincide
// with our_team and their_team.
enum Ball_Handler { handler_ours = 0, handler_theirs = 1, handler_nobody = 2, handler_both = 3 };

// The ball as seen in one cycle, with who had it.
class Ball_State {
 public:
  Ball_State() = default;
  // Back to the default: nobody at the ball, empty. The cycle is kept.
  void clear();

  TPoint pos;
  TPoint vel;
  int handler = handler_nobody;  // Ball_Handler
  int our_handler = 0;           // uniform, 0 when none of ours
  int their_handler = 0;         // uniform, 0 when none of theirs
  int play_mode = before_kick_off;
  int cycle = 0;
  bool empty = true;
};

// The 28 lines of the end-of-run report for both teams' counters, handed
// line by line to the log facade.
void log_statistics_report(TConfig* config, const Team_Info& ours, const Team_Info& theirs, bool flag);

const int kBallHistorySize = 50;
// Number of uniform entries per team; entry 0 stands for no player.
const int kTeamEntries = 12;

// The estimator. It sees the game only through the world state, once per
// global view, and keeps everything it measured for the whole run; every
// record is reachable through the public members below.
class TSBE {
 public:
  // Reads the settings, the world state and the current cycle; opens the
  // pass log at pass_log_path, emptying it. When it cannot be opened one
  // line says so on standard output and the run goes on without it; a null
  // path means no pass log (and no message).
  TSBE(TConfig* config, const TInfo* info, const int* cycle, const char* pass_log_path = "./datacomp/coachlog");
  ~TSBE();
  // Closes the pass log at the end of the run; a failed close is said and
  // noted among the config's output failures.
  void close_log();
  TSBE(const TSBE&) = delete;
  TSBE& operator=(const TSBE&) = delete;

  // Once per global view.
  void update_behavior_model();
  // Hands the end-of-run report, line by line, to the log facade.
  void log_report(bool flag);

  // Ball history: entry 0 is the current cycle, entry k the state k cycles
  // earlier; any k outside 0..49 gives a default state.
  Ball_State get_ball_state(int k) const;
  void shift_back_ball_state();
  void update_ball_state();
  // The ball's velocity changed between entry 1 and entry 0 by more than the
  // ball noise allows, in either component.
  bool is_ball_kicked() const;
  bool is_normal_change_of_ball_handler() const;

  // Shots.
  bool is_pmode_ok_for_shoot() const;
  bool is_not_an_own_goal() const;
  // +1 / -1: the goal whose area the untouched ball would reach; 0 none.
  int can_ball_reach_goal_with_buffer(float lateral, float depth) const;
  bool is_valid_shoot_direction(float tolerance, int goal) const;
  // Diagnostic hook for the six shot tests of a cycle; it has no effect.
  // reach and direction are false when the other tests ruled a shot out
  // and the ball's path was not followed.
  void log_shoot_analysing(bool kicked, bool changed, bool reach, bool pmode, bool direction, bool not_own);
  // The uniform a shot towards goal would be credited to (0: nobody).
  int shooter_uniform_for(int goal) const;
  void save_shoot(int goal);
  // True only when the pending shot was rewritten as a pass.
  bool finish_incomplete_shoot(int goal);

  // Passes.
  void save_pass();
  void finish_incomplete_pass(bool became_pass);

  // The four figures of the report for one team, as 32-bit floats; a zero
  // divisor gives infinity, or NaN (written "nan") when the dividend is 0.
  static float percent_success_pass(const Team_Info& team);
  static float percent_dribble(const Team_Info& team);
  static float percent_kickable_detection(const Team_Info& team);
  static float average_cycles_hold_ball(const Team_Info& team);

  int last_cycle;
  bool shoot_pending;
  int shoot_goal;              // +1, -1, 0 none
  Shoot_Info* current_shoot;   // not owning; meaningful only while shoot_pending
  bool pass_pending;
  Pass_Info* current_pass;     // not owning; meaningful only while pass_pending
  bool kick_counted;
  // Ring of the last 50 states: entry k is history[(history_head + k) % 50].
  Ball_State history[kBallHistorySize];
  int history_head;
  Player_Info our_players[kTeamEntries];
  Player_Info their_players[kTeamEntries];
  Team_Info our_stats;
  Team_Info their_stats;
  std::FILE* log_file;  // the pass log; null when disabled

 private:
  const Ball_State& entry(int k) const { return history[(history_head + k) % kBallHistorySize]; }
  Ball_State& entry(int k) { return history[(history_head + k) % kBallHistorySize]; }
  Team_Info& stats_of(const Player_Info* player) {
    return player->get_side() == our_team ? our_stats : their_stats;
  }
  // Writes one pass-log line for a pass opened in pass_cycle.
  void write_pass_line(int pass_cycle, bool success);
  // A pending shot turned into a pass of the shooter to receiver; back at
  // the shooter himself, a dribble.
  void rewrite_shoot_as_pass(Team_Value receiver_team, int receiver);
  void end_shoot();
  // A dribble of sender from the start of pass to where the ball is now.
  void add_dribble_of(Player_Info* sender, const Pass_Info& pass);
  // A goal announced with no shot pending: the last kick of the scoring team
  // becomes its scored shot (none for an own goal).
  void credit_goal_without_shot(int event);

  // The view before the last kick seen, with who had the ball then.
  Ball_State last_kick_;
  // The last shot taken for caught, while no kick has been seen since: a
  // goalie who catches the ball stops it.
  Shoot_Info* untouched_catch_ = nullptr;
  TConfig* config_;
  const TInfo* info_;
  const int* cycle_;
  std::string pass_log_path_;  // named when a write fails
};

#endif
