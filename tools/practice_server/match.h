// The scripted practice match: two teams of eleven players, the ball, the
// referee and the match clock, advanced one simulation step at a time.
// The server turns each step's report into referee words, views and says;
// the ground truth reads the same report.
#ifndef KOLVADO_PRACTICE_SERVER_MATCH_H
#define KOLVADO_PRACTICE_SERVER_MATCH_H

#include <cstdint>
#include <string>
#include <vector>

#include "practice_server/physics.h"
#include "practice_server/player_types.h"
#include "practice_server/random.h"

namespace practice {

const int kTeamSize = 11;

// Field measures of the simulator.
const double kPitchHalfLength = 52.5;
const double kPitchHalfWidth = 34.0;
const double kGoalHalfWidth = 7.01;
const double kPenaltyLength = 16.5;
const double kPenaltyHalfWidth = 20.16;
const double kGoalAreaLength = 5.5;
const double kGoalAreaHalfWidth = 9.16;
const double kFreeKickDistance = 9.15;

// Sides: 0 the left team (attacks towards +x), 1 the right team.
inline char side_letter(int side) { return side == 0 ? 'l' : 'r'; }
inline int other_side(int side) { return 1 - side; }
inline double attack_sign(int side) { return side == 0 ? 1.0 : -1.0; }

enum Mode_Kind {
  mode_before_kick_off,
  mode_play_on,
  mode_kick_off,
  mode_kick_in,
  mode_free_kick,
  mode_corner_kick,
  mode_goal_kick,
  mode_goalie_catch,
  mode_goal,
  mode_offside,
  mode_foul_charge,
  mode_time_over,
  mode_kind_count
};

// A play mode; side is the team that takes the set piece, scored, caught
// the ball, was caught offside or fouled.
struct Play_Mode {
  Mode_Kind kind = mode_before_kick_off;
  int side = 0;
};

// The referee's word for a play mode: "kick_in_l", "goal_r_2" (with the
// scoring side's new score), "before_kick_off".
std::string play_mode_word(const Play_Mode& mode, const int score[2]);
// The play modes a trainer may set with change_mode, by their words:
// before_kick_off, play_on, time_over, drop_ball, and kick_off, kick_in,
// free_kick, corner_kick, goal_kick, goalie_catch_ball, offside with _l/_r.
bool trainer_play_mode(const char* word, size_t size, Play_Mode* out);

struct Player {
  int side = 0;
  int unum = 1;
  bool goalie = false;
  Vec2 pos;
  Vec2 vel;
  double body = 0.0;  // degrees, global
  double neck = 0.0;  // degrees, relative to the body
  int type = 0;
  bool type_chosen = false;  // the coach or trainer set the type
  int tackle_left = 0;       // cycles the tackle flag still shows
  int foul_left = 0;         // cycles the foul flag still shows
  char card = 0;             // 'y' or 'r' once booked
  bool kicked = false;       // a kick of his was executed in the last step
  int dribbles_left = 0;     // dribbles he still means to make before passing
  int hold_left = 0;         // cycles he still keeps the ball at his feet
  int point_left = 0;        // cycles the arm still points
  int point_ban = 0;
  double point_dir = 0.0;    // degrees, global
  int kick_cooldown = 0;
  int chase_ban = 0;         // after a pass or a shot the kicker lets the ball go
  int catch_ban = 0;         // a goalie who missed a catch waits
  int react_left = 0;        // a goalie still reading a shot stands
  int run_left = 0;          // a forward running past the defenders' line
  Vec2 wander;               // a slowly changing offset from the formation place
  Vec2 home;                 // formation place, in the left team's frame
};

// A touch of the ball: a kick that reached it, a tackle that reached it.
// The simulator applies every kick of a cycle; here at most one player of
// each team touches the ball in a step.
struct Kick_Record {
  bool happened = false;
  int side = 0;
  int unum = 0;
  Vec2 ball_pos;       // where the ball was kicked
  Vec2 vel;            // the ball's velocity right after the kick (all touches of the step)
  const char* intent = "";  // pass, dribble, shoot, clear, kickoff, tackle, trap, hold
  int target_unum = 0;      // the teammate a pass was meant for
};

struct Say_Record {
  int side;
  int unum;
  std::string text;
};

struct Type_Change {
  int side;
  int unum;
  int type;
};

// Everything one step did, in the order it happened.
struct Step_Report {
  std::vector<std::string> words;  // referee words
  Kick_Record kick;                // the step's touch (the first when two)
  Kick_Record second_kick;         // a touch of the other team in the same step
  bool tackled = false;            // a tackle was made, whether it reached the ball
  int tackle_side = 0;
  int tackle_unum = 0;
  bool foul = false;               // the tackle was called a foul
  bool card = false;               // and booked (card_word says which)
  bool caught = false;             // a goalie caught the ball
  int catch_side = 0;
  int catch_unum = 0;
  bool out = false;                // the ball left the field (not a goal)
  Vec2 out_pos;                    // where it crossed the line
  bool goal = false;
  int goal_side = 0;               // the side that scored
  bool offside = false;
  int offside_side = 0;
  int offside_unum = 0;
  bool stopped_views = false;      // a step of stopped time (the clock did not move)
  std::vector<Say_Record> says;
  std::vector<Type_Change> type_changes;

  void clear();
};

struct Match_Config {
  std::string team_names[2] = {"Kolvado", "Opponent"};  // left, right
  uint64_t seed = 1;
  int cycles = 6000;        // half time at cycles / 2, time_up at cycles
  int wait_views = 200;     // stopped views of before_kick_off before the first kick-off
  int goal_views = 50;      // stopped views after a goal
  int offside_views = 30;   // stopped views after an offside
  int half_time_views = 50; // stopped views of the half-time break
  int foul_views = 30;      // stopped views after a foul
  double chatter = 4.0;     // player messages per step, on average
  bool scripted = true;     // false: the players stand still (tests)
};

class Match {
 public:
  explicit Match(const Match_Config& config);

  // One simulation step: the players act on the current state, the ball
  // and players move, the referee judges, the clock advances (unless time
  // stands still). The report tells what happened.
  void step(Step_Report* report);

  bool finished() const { return finished_; }
  int time() const { return time_; }
  const Play_Mode& mode() const { return mode_; }
  const Ball& ball() const { return ball_; }
  const Player& player(int side, int unum) const { return players_[side][unum - 1]; }
  int score(int side) const { return score_[side]; }
  const int* scores() const { return score_; }
  const Physics_Params& params() const { return params_; }
  const std::vector<Player_Type>& player_types() const { return types_; }
  // The distance within which this player may kick: his type's.
  double kickable_area(const Player& p) const { return types_[static_cast<size_t>(p.type)].kickable_area(); }
  const Match_Config& config() const { return config_; }
  const std::string& team_name(int side) const { return config_.team_names[side]; }
  // Side of a team name, -1 when neither team has it.
  int side_of(const char* name, size_t size) const;
  // The side that last kicked the ball, and the kicker (-1 and 0 for none).
  int last_kick_side() const { return last_kick_side_; }
  int last_kick_unum() const { return last_kick_unum_; }

  // Trainer commands; each returns false for a bad argument. A mode change
  // returns the referee word to announce in *word.
  void place_ball(Vec2 pos, Vec2 vel);
  bool place_player(int side, int unum, Vec2 pos, double body, Vec2 vel);
  bool change_mode(const Play_Mode& mode, std::string* word);
  // Sets a player's type (0..17); false when out of range. After game
  // time 0 it is one more use of the type.
  bool set_player_type(int side, int unum, int type);
  // Whether another player of side stands on the field with that type (a
  // type chosen for him, or given at the first kick-off; the default type
  // counts as any other).
  bool type_in_use(int side, int type, int except_unum) const;
  // The uses of a type by side: its players of that type at the first
  // kick-off and the changes to it after game time 0.
  int type_uses(int side, int type) const;

  // For tests: who touched the ball last.
  void set_last_kick(int side, int unum) {
    last_kick_side_ = side;
    last_kick_unum_ = unum;
  }
  void set_mode(const Play_Mode& mode) { mode_ = mode; }
  // For tests: the player kicks the ball towards vel in the next step,
  // instead of whatever the scripted players would do.
  void queue_kick(int side, int unum, Vec2 vel, const char* intent = "pass");
  // For tests: the player tackles in the next step; foul says whether the
  // referee calls it.
  void queue_tackle(int side, int unum, bool foul);

 private:
  Match_Config config_;
  Physics_Params params_;
  Random random_;
  std::vector<Player_Type> types_;
  Player players_[2][kTeamSize];
  Ball ball_;
  Play_Mode mode_;
  int time_ = 0;
  int score_[2] = {0, 0};
  bool finished_ = false;
  int half_ = 1;
  int stopped_left_ = 0;        // stopped views still to come
  Play_Mode after_stop_;        // the mode that follows them
  Vec2 after_stop_ball_;        // where the ball goes then
  int mode_age_ = 0;            // steps in the current mode
  int taker_unum_ = 0;          // the set piece's taker (of mode_.side)
  bool ball_held_ = false;      // a goalie holds the ball
  int shot_side_ = -1;          // the side whose shot is on its way (-1 none)
  int last_kick_side_ = -1;
  int last_kick_unum_ = 0;
  bool first_kick_off_done_ = false;
  int type_uses_[2][kPlayerTypes] = {};
  bool queued_kick_ = false;
  int queued_side_ = 0;
  int queued_unum_ = 0;
  Vec2 queued_vel_;
  const char* queued_intent_ = "pass";
  bool queued_tackle_ = false;
  bool queued_foul_ = false;
  // Offside: the players of the last kicker's side in offside position at
  // that kick, until the ball's next touch.
  bool offside_watch_ = false;
  int offside_side_ = 0;
  bool offside_flags_[kTeamSize] = {};

  Player& at(int side, int unum) { return players_[side][unum - 1]; }

  // players.cpp: the scripted behaviour.
  struct Kick_Wish {
    int side;
    int unum;
    Vec2 wanted_vel;
    const char* intent;
    int target_unum;
  };
  void decide(std::vector<Kick_Wish>* kicks, Vec2 targets[2][kTeamSize], bool move[2][kTeamSize],
              int* catch_side, int* tackle_side, int* tackle_unum);
  void decide_still(std::vector<Kick_Wish>* kicks);
  void apply_kicks(const std::vector<Kick_Wish>& wishes, Step_Report* report, Mode_Kind mode_before);
  bool choose_dribble(const Player& p, Kick_Wish* wish);
  // Whether p, a midfielder or forward at the ball, is out wide near the
  // goal he attacks.
  bool wide_of_goal(const Player& p) const;
  // An opponent's kick at a ball within reach of one of side's players
  // becomes a contest: he kicks too.
  void shield_ball(std::vector<Kick_Wish>* kicks);
  // Where p would shoot, whether no field player of the other team stands
  // in the ball's way there, and the shot.
  Vec2 shot_target(const Player& p);
  bool shot_path_clear(const Player& p, Vec2 target) const;
  bool choose_shot(const Player& p, Vec2 target, Kick_Wish* wish);
  int chaser(int side, int* cycles_out = nullptr) const;
  Vec2 formation_target(const Player& p) const;
  Vec2 goalie_target(const Player& p) const;
  bool choose_kick(const Player& p, Kick_Wish* wish);
  // A pass of at least min_dist; with near_goal > 0 only to a teammate
  // within that distance of the goal he attacks.
  bool choose_pass(const Player& p, double min_dist, Kick_Wish* wish, double near_goal = 0.0);
  // Which side gets to a ball kicked with vel first (-1 nobody in time),
  // the kicker left out; *who the player.
  int first_to_ball(const Player& kicker, Vec2 vel, int* who) const;
  Vec2 aim(Vec2 vel, double degrees);
  void chatter(Step_Report* report);
  void update_pointing(int possession_side);
  bool in_reach(const Player& p) const;
  int possession_side() const;

  // referee.cpp: play modes and the rules.
  void announce(const Play_Mode& mode, Step_Report* report);
  void start_set_piece(const Play_Mode& mode, Vec2 ball_pos, Step_Report* report);
  void stop_time(const Play_Mode& mode, int views, const Play_Mode& next, Vec2 next_ball, Step_Report* report);
  void end_stopped_time(Step_Report* report);
  void judge_ball(const Vec2& from, Step_Report* report);
  void judge_offside(Step_Report* report);
  void watch_offside(int side);
  void judge_clock(Step_Report* report);
  void call_foul(const Player& tackler, Step_Report* report);
  void kick_off_positions();
  void clear_free_kick_circle();
  void assign_types_at_kick_off(Step_Report* report);
  int choose_taker(const Play_Mode& mode) const;
};

// Whether pos lies in the penalty area in front of side's goal.
bool in_penalty_area(int side, const Vec2& pos);

}  // namespace practice

#endif
