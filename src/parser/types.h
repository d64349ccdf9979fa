// The world state: what the server last told the coach about the game
// (play mode, referee event, score, side, both teams' players and the ball).
// Only the parser writes it; the statistics, the coach and the commands read it.
#ifndef COACH_TYPES_H
#define COACH_TYPES_H

#include "geometry.h"

// Every text copied out of a server message can hold a whole message.
const int kMessageSize = 8192;

enum Play_Mode {
  before_kick_off = 0,
  corner_kick_l = 1,
  corner_kick_r = 2,
  free_kick_l = 3,
  free_kick_r = 4,
  goal_kick_l = 5,
  goal_kick_r = 6,
  kick_in_l = 7,
  kick_in_r = 8,
  kick_off_l = 9,
  kick_off_r = 10,
  play_on = 11,
  time_over = 12,
  other_mode = 13
};

enum Referee_Event {
  no_event = 0,
  foul_l = 1,
  foul_r = 2,
  goal_l = 3,
  goal_r = 4,
  half_time = 5,
  offside_l = 6,
  offside_r = 7,
  time_up = 8,
  time_up_without_a_team = 9,
  goalie_catch_ball_l = 11,
  goalie_catch_ball_r = 12
};

enum Team_Side { side_left = 0, side_right = 1 };
enum Team_Value { our_team = 0, their_team = 1 };
enum Eye_Status { eye_on = 0, eye_off = 1 };

// Kinds of message, as the parser marks them in message_kind.
const int kMessageOther = 0;
const int kMessageVisual = 1;
const int kMessageHear = 2;

class World_Player_Info {
 public:
  int unum;
  char team[kMessageSize];
  TPoint pos;
  TPoint vel;
  float neck_angle;
  float body_angle;
  bool seen;
  bool goalie;

  World_Player_Info();
  // Clears the entry as a view that does not name the player leaves it.
  void clear();
};

class Ball_Info {
 public:
  TPoint pos;
  TPoint vel;
};

class TInfo {
 public:
  Play_Mode play_mode;
  Referee_Event referee_event;
  Referee_Event prev_referee_event;
  Eye_Status eye_status;
  int check_ball_result;
  int check_ball_time;
  int hear_time;
  char hear_message[kMessageSize];
  int hear_sender;
  float hear_direction;
  World_Player_Info teammates[12];  // by uniform number 1..11; entry 0 unused
  World_Player_Info opponents[12];
  Ball_Info ball;
  Team_Side side;
  int message_kind;
  int our_goalie;
  int their_goalie;
  int our_score;
  int their_score;
  int our_last_goal_cycle;
  char our_team_name[kMessageSize];
  char their_team_name[kMessageSize];

  TInfo();
  TInfo(const TInfo&) = delete;
  TInfo& operator=(const TInfo&) = delete;

  TPoint get_bpos() const { return ball.pos; }
  TPoint* get_bpos_p() { return &ball.pos; }
};

#endif
