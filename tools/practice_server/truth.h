// The ground truth of a practice match: an observer who knows every kick
// writes each event to a CSV file as the match runs, and at the end the
// counters of both teams and every player, with the definitions the
// coach's statistics use (a pass ends at the next player who gets the ball
// within kickable distance; back at the kicker it is a dribble).
#ifndef KOLVADO_PRACTICE_SERVER_TRUTH_H
#define KOLVADO_PRACTICE_SERVER_TRUTH_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "gamelog/truth.h"
#include "practice_server/match.h"

namespace practice {

// The file's layout, its header and its row writer, the counters and the
// shot tests are the game log truth's (gamelog/truth.h); the practice
// server adds the seed row and the teams' touches counter (after the
// other team counters).
using gamelog::kTruthHeader;

struct Team_Counts : gamelog::Truth_Team_Counts {
  int touches = 0;
};

using Player_Counts = gamelog::Truth_Player_Counts;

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
