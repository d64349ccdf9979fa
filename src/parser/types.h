// The world state: what the server last told the coach about the game
// (play mode, referee event, score, side, both teams' players and the ball).
// Only the parser writes it; the statistics, the coach and the commands read it.
#ifndef KOLVADO_PARSER_TYPES_H
#define KOLVADO_PARSER_TYPES_H

#include "geometry/geometry.h"
#include "physics/player_physics.h"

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

// Card shown to a player in the views of client version 14 and later.
const char kYellowCard = 'y';
const char kRedCard = 'r';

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
  // Flags of the views of client version 13 and later (always false in
  // the views of version 8): the server executed a kick command of his in
  // the step before this view (" k", also one that missed the ball); he is
  // tackling (" t", while he lies after the tackle); he was just charged
  // for a foul (" f", version 14 and later).
  bool kick_flag;
  bool tackle_flag;
  bool foul_flag;
  char card;  // kYellowCard, kRedCard or 0 (version 14 and later)
  // His heterogeneous player type, -1 while unknown. Kept from view to
  // view: it changes only with a (change_player_type ...) message.
  int player_type;
  // Counts the (change_player_type ...) messages about him, also those that
  // do not name the type (the opponents').
  int type_changes;

  World_Player_Info();
  // Clears the entry as a view that does not name the player leaves it
  // (the player type stays).
  void clear();
};

// One heterogeneous player type as the server announces it:
//   (player_type (id 1)(player_speed_max 1.05)(stamina_inc_max 41.0357)
//    (player_decay 0.312861)(inertia_moment 2.82152)(dash_power_rate 0.00666072)
//    (player_size 0.3)(kickable_margin 0.752559)(kick_rand 0.152559)
//    (extra_stamina 79.6634)(effort_max 0.881347)(effort_min 0.481347)
//    (kick_power_rate 0.027)(foul_detect_probability 0.5)
//    (catchable_area_l_stretch 1.22746))
struct Player_Type_Info {
  bool known = false;  // announced by the server
  float player_speed_max = 1.05f;
  float stamina_inc_max = 45.0f;
  float player_decay = 0.4f;
  float inertia_moment = 5.0f;
  float dash_power_rate = 0.006f;
  float player_size = 0.3f;
  float kickable_margin = 0.7f;
  float kick_rand = 0.1f;
  float extra_stamina = 50.0f;
  float effort_max = 1.0f;
  float effort_min = 0.6f;
  float kick_power_rate = 0.027f;
  float foul_detect_probability = 0.5f;
  float catchable_area_l_stretch = 1.0f;

  // The figures derived from the values (player_physics.h).
  float kickable_area(float ball_size) const { return ::kickable_area(player_size, kickable_margin, ball_size); }
  float full_dash_rate() const { return ::full_dash_rate(dash_power_rate, effort_max); }
  float real_top_speed(float maxpower) const {
    return ::real_top_speed(player_speed_max, maxpower, dash_power_rate, effort_max, player_decay);
  }
};

// Uniform numbers 1 to 11 index every per-player array of a team; entry 0
// is unused.
const int kTeamSlots = 12;

// The server parameters the statistics of the exact mode and the coach's
// messages need, with the
// server's defaults until its (server_param ...) message says otherwise.
struct Server_Param_Info {
  bool received = false;
  float ball_size = 0.085f;
  float ball_decay = 0.94f;
  float ball_rand = 0.05f;
  float player_size = 0.3f;
  float kickable_margin = 0.7f;
  float goal_width = 14.02f;
  float tackle_dist = 2.0f;
  float tackle_back_dist = 0.0f;
  float tackle_width = 1.25f;
  float catchable_area_l = 1.2f;
  float catchable_area_w = 1.0f;
  float pitch_length = 105.0f;
  float pitch_width = 68.0f;
  // The rules and the stamina model the choice of our players' types reads.
  float maxpower = 100.0f;
  float stamina_max = 8000.0f;
  float effort_dec_thr = 0.3f;
  // The rest of the stamina model (the stamina room's Stamina_Params).
  float stamina_capacity = 130600.0f;  // negative: no capacity
  float recover_dec_thr = 0.3f;
  float recover_dec = 0.002f;
  float recover_min = 0.5f;
  float recover_init = 1.0f;
  float effort_dec = 0.005f;
  float effort_inc_thr = 0.6f;
  float effort_inc = 0.01f;
  float max_dash_power = 100.0f;
  float min_dash_power = -100.0f;
  float back_dash_rate = 0.7f;
  float side_dash_rate = 0.4f;
  float dash_angle_step = 1.0f;
  float player_rand = 0.1f;
  float half_time = 300.0f;  // seconds of simulated time, as the server prints it
  float simulator_step = 100.0f;  // milliseconds
  float nr_normal_halfs = 2.0f;
  float extra_half_time = 100.0f;
  float nr_extra_halfs = 2.0f;
  // The online coach's freeform messages: during play_on only once play has
  // run for more than freeform_wait_period cycles, and then in the first
  // freeform_send_period cycles of every freeform_wait_period; at most
  // say_coach_cnt_max messages of at most say_coach_msg_size characters.
  int freeform_wait_period = 600;
  int freeform_send_period = 20;
  int say_coach_cnt_max = 128;
  int say_coach_msg_size = 128;

  // The default type's kickable area.
  float kickable_area() const { return ::kickable_area(player_size, kickable_margin, ball_size); }
};

// What the last message said about a change of player type, as the parser
// read it; kind type_news_none after every other message. Uniform number
// and type are the message's numbers, unchecked.
enum Type_News_Kind {
  type_news_none = 0,
  type_news_accepted,  // (ok change_player_type UNUM TYPE): our change went through
  type_news_refused,   // (warning WORD) or (error WORD) with a refusal of a type change
  type_news_changed    // (change_player_type UNUM TYPE): our player UNUM is now of type TYPE
};
struct Type_News {
  Type_News_Kind kind = type_news_none;
  int unum = 0;
  int type = 0;
  const char* refusal = nullptr;  // the server's word (type_news_refused)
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
  int hear_sender;  // 'r' referee, 's' self, 'p' a player (hear_team, hear_unum), 0 a direction
  float hear_direction;
  char hear_team[kMessageSize];
  int hear_unum;
  int hear_length;  // of a player's message
  World_Player_Info teammates[kTeamSlots];  // by uniform number 1..11; entry 0 unused
  World_Player_Info opponents[kTeamSlots];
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
  // Filled in the exact statistics mode, when the coach chooses its players'
  // types or when it follows the opponents': the server's parameters and its
  // player types by id (player_type_count: highest id announced + 1).
  Server_Param_Info server_params;
  Player_Type_Info player_types[kMaxPlayerTypes];
  int player_type_count;
  // The (player_param ...) message came (its values are in the settings),
  // one named pt_max, and a (player_type ...) came without its (id N).
  bool player_params_received;
  bool pt_max_named;
  bool type_without_id;
  // The last message's news of a type change.
  Type_News type_news;
  // Goalie catches the referee announced (goalie_catch_ball_l/r) and the
  // side of the latest: a catch and the free kick that follows it often
  // come between two views.
  int catch_announcements;
  Team_Side last_catch_side;

  TInfo();
  TInfo(const TInfo&) = delete;
  TInfo& operator=(const TInfo&) = delete;

  TPoint get_bpos() const { return ball.pos; }
  TPoint* get_bpos_p() { return &ball.pos; }
};

#endif
