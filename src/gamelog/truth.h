// The exact truth of a recorded match: every touch of the ball read from the
// players' command counters and state bits in the shows, the ball's
// movements between touches (passes, interceptions, dribbles, shots) and the
// counters of both teams and every player, written as truth.csv.
#ifndef KOLVADO_GAMELOG_TRUTH_H
#define KOLVADO_GAMELOG_TRUTH_H

#include <cstdio>
#include <string>

#include "figures/counts.h"
#include "gamelog/reader.h"

namespace gamelog {

// truth.csv, written here and by the practice server's ground truth (one
// header line, then one event a line):
//   cycle,event,side,unum,x,y,vx,vy,other_side,other_unum,detail,value
// Sample:
//   0,team,l,,,,,,,,Kolvado,
//   0,seed,,,,,,,,,7,
//   0,play_mode,,,0,0,,,,,kick_off_l,
//   0,kick,l,11,0,0,-1.2,0.4,,,kickoff,
//   14,touch,l,7,-12.3,1.5,0.52,0.02,l,11,pass,0
//   0,pass,l,11,0,0,,,l,7,success,14
//   6000,counter,l,,,,,,,,passes,123
// Events:
//   team, seed       the team names and the match's seed (detail), first
//   play_mode        every referee word (detail), with the ball's position
//   kick             every kick: the kicker, the ball where it was kicked
//                    and its velocity right after; detail the kicker's intent
//                    (pass, dribble, shoot, clear, kickoff, tackle)
//   touch            every touch that ends a ball movement: who got the ball
//                    (empty for players of both teams), the ball, the kicker
//                    in other_*, what the movement was (pass, interception,
//                    dribble, contested, shot) in detail, its kick's cycle in value
//   pass             a finished pass, at its kick's cycle (the cycle the
//                    coach's pass log names): kicker, start point, receiver
//                    in other_*, outcome in detail (success, interception,
//                    stopped_offside, stopped_caught, stopped_out,
//                    stopped_goal, stopped_other; contested for one that
//                    ended at both teams and does not count), end cycle in value
//   dribble          a pass that came back to its kicker, at its kick's cycle
//   shot             a shot at its kick's cycle: shooter, start, velocity,
//                    outcome in detail (goal, missed, caught, offside, other),
//                    end cycle in value; a shot that a field player takes
//                    becomes a pass row instead
//   goal             the scoring side, the last kicker in other_*, where the
//                    ball crossed the line, the new score "L-R" in detail
//   catch            the goalie who caught the ball
//   out              where the ball left the field, the last kicker in
//                    other_*, the set piece that follows in detail
//   offside          the player caught offside
//   counter          at the end: one per counter (detail) and team (unum
//                    empty) or player (unum 1..11), the count in value
//   end              the last line: the final score in detail
// For a team, passes = passes_success + passes_intercepted + passes_stopped,
// and shots = shots_goal + shots_missed + shots_caught + shots_offside +
// shots_other.
extern const char kTruthHeader[];

// Writes one row of truth.csv: a side below 0, a unum of 0, a null pos or
// vel and a value without has_value leave their fields empty.
void write_truth_row(std::FILE* file, int cycle, const char* event, int side, int unum, const double* pos,
                     const double* vel, int other_side, int other_unum, const char* detail, long value,
                     bool has_value);

struct Truth_Team_Counts {
  int kicks = 0;
  int passes = 0;
  int passes_success = 0;
  int passes_intercepted = 0;
  int passes_stopped = 0;
  int passes_offside = 0;
  int passes_caught = 0;
  int passes_contested = 0;
  int dribbles = 0;
  int shots = 0;
  int shots_goal = 0;
  int shots_missed = 0;
  int shots_caught = 0;
  int shots_offside = 0;
  int shots_other = 0;
  int goals = 0;
  int kickabled = 0;
  int kickabled_w_kick = 0;
  int cycles_have_ball = 0;
};

struct Truth_Player_Counts {
  int kicks = 0;
  int passes = 0;
  int passes_success = 0;
  int passes_intercepted = 0;
  int passes_stopped = 0;
  int passes_contested = 0;
  int passes_received = 0;
  int interceptions = 0;
  int dribbles = 0;
  int shots = 0;
  int shots_goal = 0;
};

// Counts a finished pass by its outcome (the pass row's detail) for the
// kicker's team and the kicker, and a success or an interception for the
// receiver, who is null for the other outcomes.
void count_truth_pass(const char* outcome, Truth_Team_Counts* team, Truth_Player_Counts* kicker,
                      Truth_Player_Counts* receiver);
// Counts a finished shot by its outcome (the shot row's detail); a
// contested shot or an unknown outcome counts nothing.
void count_truth_shot(const char* outcome, Truth_Team_Counts* team, Truth_Player_Counts* shooter);
// The counter rows of one team (unum empty) and of one player.
void write_truth_team_counters(std::FILE* file, int cycle, int side, const Truth_Team_Counts& counts);
void write_truth_player_counters(std::FILE* file, int cycle, int side, int unum, const Truth_Player_Counts& counts);

// The shot tests on an exact ball: the goal (+1 at x = +52.5, -1 at -52.5,
// 0 none) the untouched ball would reach, and whether it heads between that
// goal's posts (6 degrees of tolerance) as seen from the kick point.
int truth_ball_reaches_goal(double x, double y, double vx, double vy, double goal_half_width);
bool truth_heads_between_posts(double kick_x, double kick_y, double vx, double vy, int goal, double goal_half_width);

// How one touch was made.
enum Touch_Kind { touch_kick, touch_tackle, touch_catch };

class Log_Truth {
 public:
  Log_Truth() = default;
  ~Log_Truth();
  Log_Truth(const Log_Truth&) = delete;
  Log_Truth& operator=(const Log_Truth&) = delete;

  // Opens (empties) the file and writes the header; without a file the
  // truth is still counted.
  bool open(const char* path, std::string* error);
  void take(const Game_Log_Reader& reader, Item_Kind kind);
  // Closes what is still open, writes the counters and the end line.
  void finish(const Game_Log_Reader& reader);
  // Closes the file; false, with the file and the reason in *error, when a
  // row could not be written in full.
  bool close(std::string* error);

  const Truth_Team_Counts& team(int side) const { return teams_[side]; }
  const Truth_Player_Counts& player(int side, int unum) const { return players_[side][unum - 1]; }
  // The counts of figures/counts.h (tackles, cards, set pieces, pass
  // directions, penalty-area entries, possession by third); whole once
  // finished.
  const figures::Log_Counts& counts() const { return counts_; }

 private:
  struct Movement {
    bool active = false;
    int side = 0;
    int unum = 0;
    int cycle = 0;  // the cycle of the show whose ball the touch moved
    double x = 0, y = 0;
    bool shot = false;
    bool left_reach = false;
  };
  struct Touch {
    int side;
    int unum;
    Touch_Kind kind;
    bool goalie;
  };

  void row(int cycle, const char* event, int side, int unum, const double* pos, const double* vel, int other_side,
           int other_unum, const char* detail, long value, bool has_value);
  void show(const Game_Log_Reader& reader);
  void stop(const Game_Log_Reader& reader, const char* mode, int cycle);
  void end_pass(int cycle, const char* outcome, int to_side, int to_unum, double end_x, double end_y);
  void add_count(int side, int unum, figures::Count which, int by = 1);
  void count_play_mode(const char* mode);
  void resolve_tackles(int touched_by);
  void end_shot(int cycle, const char* outcome);
  void end_at_touch(const Game_Log_Reader& reader, const Touch* touches, int count, int cycle);

  std::FILE* file_ = nullptr;
  std::string path_;
  int write_error_ = 0;  // the first failed write's errno
  Truth_Team_Counts teams_[2];
  Truth_Player_Counts players_[2][kTeamSize];
  Movement move_;
  bool started_ = false;
  bool have_previous_ = false;
  int previous_cycle_ = 0;
  double previous_ball_[4] = {0, 0, 0, 0};
  int kicks_[2][kTeamSize] = {};
  int tackles_[2][kTeamSize] = {};
  int catches_[2][kTeamSize] = {};
  char mode_[kNameSize] = "before_kick_off";
  char mode_before_[kNameSize] = "before_kick_off";  // at the previous show
  bool mode_changed_ = false;
  int prev_handler_ = -2;  // -2 nobody, -1 both, 0/1 a side
  int prev_unum_ = 0;
  bool kick_counted_ = false;
  int last_touch_side_ = -1;
  int last_touch_unum_ = 0;
  int score_[2] = {0, 0};
  bool finished_ = false;
  figures::Log_Counts counts_;
  unsigned states_[2][kTeamSize] = {};      // each player's state at the previous show
  int open_tackles_[2][kTeamSize] = {};     // tackles whose next touch is still to come
  int entry_side_ = -1;  // the team with the ball in the opponents' penalty area at the previous cycle
};

}  // namespace gamelog

#endif
