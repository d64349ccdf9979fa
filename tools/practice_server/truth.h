// The ground truth of a practice match: an observer who knows every kick
// writes each event to a CSV file as the match runs, and at the end the
// counters of both teams and every player, with the definitions the
// coach's statistics use (a pass ends at the next player who gets the ball
// within kickable distance; back at the kicker it is a dribble).
#ifndef PRACTICE_TRUTH_H
#define PRACTICE_TRUTH_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "match.h"

namespace practice {

// The file (one header line, then one event a line):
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

struct Team_Counts {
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
  int touches = 0;
};

struct Player_Counts {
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

// Counter names and fields, in the order the file lists them.
struct Team_Counter {
  const char* name;
  int Team_Counts::*field;
};
struct Player_Counter {
  const char* name;
  int Player_Counts::*field;
};
extern const Team_Counter kTeamCounters[];
extern const size_t kTeamCounterCount;
extern const Player_Counter kPlayerCounters[];
extern const size_t kPlayerCounterCount;

// The shot tests of the coach's statistics, on an exact ball: the goal (+1
// at x = +52.5, -1 at -52.5, 0 none) the untouched ball would reach, and
// whether it heads between that goal's posts (6 degrees of tolerance) as
// seen from the kick point.
int ball_reaches_goal(Vec2 pos, Vec2 vel);
bool heads_between_posts(Vec2 kick_point, Vec2 vel, int goal);

class Ground_Truth {
 public:
  Ground_Truth() = default;
  ~Ground_Truth();
  Ground_Truth(const Ground_Truth&) = delete;
  Ground_Truth& operator=(const Ground_Truth&) = delete;

  // Opens (empties) the file and writes the header; false with *error.
  // With no file the observer still counts.
  bool open(const std::string& path, std::string* error);
  void begin(const Match& match);
  // After every step of the match.
  void observe(const Match& match, const Step_Report& report);
  // A referee word said outside a step (a trainer's change_mode).
  void note_word(const Match& match, const std::string& word);
  // Closes what is still open, writes the counters and the end line.
  void finish(const Match& match);

  const Team_Counts& team(int side) const { return teams_[side]; }
  const Player_Counts& player(int side, int unum) const { return players_[side][unum - 1]; }

 private:
  struct Movement {
    bool active = false;
    int side = 0;
    int unum = 0;
    int cycle = 0;  // the kick's cycle
    Vec2 start;
    bool shot = false;
    bool left_reach = false;
  };

  FILE* file_ = nullptr;
  Team_Counts teams_[2];
  Player_Counts players_[2][kTeamSize];
  Movement move_;
  int prev_handler_ = -2;  // -2 nobody, -1 both, 0/1 a side
  int prev_unum_ = 0;
  bool kick_counted_ = false;
  bool finished_ = false;

  void row(int cycle, const char* event, int side, int unum, const Vec2* pos, const Vec2* vel, int other_side,
           int other_unum, const char* detail, long value, bool has_value);
  void end_movement(const Match& match, const char* how, int side, int unum);
  void end_pass(const Match& match, const char* outcome, int to_side, int to_unum);
  void end_shot(const Match& match, const char* outcome);
};

}  // namespace practice

#endif
