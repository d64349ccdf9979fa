// Construction of the world state.
#include "parser/types.h"

// Sets every world state entry to its starting value. Building a player entry sets the type and
// its change count, then clear() resets the rest, so clear() can be run again without losing those
// two. TInfo's players, ball and parameters start from their own defaults.
World_Player_Info::World_Player_Info() : player_type(-1), type_changes(0) { clear(); }

void World_Player_Info::clear() {
  unum = 0;
  team[0] = '\0';
  pos = TPoint();
  vel = TPoint();
  neck_angle = 0.0f;
  body_angle = 0.0f;
  seen = false;
  goalie = false;
  kick_flag = false;
  tackle_flag = false;
  foul_flag = false;
  card = 0;
}

TInfo::TInfo()
    : play_mode(before_kick_off),
      referee_event(no_event),
      prev_referee_event(no_event),
      eye_status(eye_on),
      check_ball_result(0),
      check_ball_time(0),
      hear_time(0),
      hear_sender(0),
      hear_direction(0.0f),
      hear_unum(0),
      hear_length(0),
      side(side_left),
      message_kind(kMessageOther),
      our_goalie(1),
      their_goalie(1),
      our_score(0),
      their_score(0),
      our_last_goal_cycle(0),
      player_type_count(0),
      player_params_received(false),
      pt_max_named(false),
      type_without_id(false),
      catch_announcements(0),
      last_catch_side(side_left) {
  // Only the terminator is written: the text reads as empty, the bytes after it stay unset.
  hear_message[0] = '\0';
  hear_team[0] = '\0';
  our_team_name[0] = '\0';
  their_team_name[0] = '\0';
}
