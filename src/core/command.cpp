// Commands of the coach protocol. Each is built by one format into its own
// buffer and sent by the link as one datagram with its zero byte.
#include <cstdio>
#include <cstring>

#include "core/core.h"

namespace {
// change_mode words by Play_Mode value.
const char* const kModeWords[] = {"before_kick_off", "corner_kick_l", "corner_kick_r", "free_kick_l",
                                  "free_kick_r",     "goal_kick_l",   "goal_kick_r",   "kick_in_l",
                                  "kick_in_r",       "kick_off_l",    "kick_off_r",    "play_on",
                                  "time_over"};
const int kModeWordCount = sizeof kModeWords / sizeof kModeWords[0];

double d(float v) { return static_cast<double>(v); }
}  // namespace

int TCore::send(const char* command) { return link_->send_message(command); }

// "(eye on)" / "(eye off)"; replies "(ok eye on)" / "(ok eye off)".
int TCore::switch_eye(Eye_Status status) { return send(status == eye_on ? "(eye on)" : "(eye off)"); }

// "(ear on)" / "(ear off)"; replies "(ok ear on)" / "(ok ear off)". The
// trainer hears nothing, the referee included, until its ear is on.
int TCore::switch_ear(bool on) { return send(on ? "(ear on)" : "(ear off)"); }

// "(look)"; reply "(ok look T objects...)".
int TCore::look() { return send("(look)"); }

// "(check_ball)"; reply "(ok check_ball T in_field|goal_l|goal_r|out_of_field)".
int TCore::check_ball() { return send("(check_ball)"); }

// "(say MSG)"; replies "(ok say)", "(error could_not_parse_say)" or a limit
// error. A text that does not fit the command buffer is not sent: cut, it
// would say something else.
int TCore::say(const char* text) {
  char command[kCommandSize];
  const int length = std::snprintf(command, sizeof command, "(say %s)", text);
  if (length < 0 || length >= kCommandSize) {
    rerror("say text too long, not sent:", static_cast<int>(std::strlen(text)));
    return -1;
  }
  return send(command);
}

// Online coach: "(change_player_type UNUM TYPE)"; reply "(ok change_player_type
// UNUM TYPE)", or an error such as "(error cannot_sub_while_playon)".
// Trainer: the server wants the team too, "(change_player_type TEAM UNUM
// TYPE)", the name as last seen in a view (else team_name); reply "(ok
// change_player_type TEAM UNUM TYPE)", "(warning no_such_player)", ...
int TCore::change_player_type(int unum, int type) {
  char command[kCommandSize];
  int length = 0;
  if (offline) {
    const char* team = info->our_team_name[0] != '\0' ? info->our_team_name : team_name;
    length = std::snprintf(command, sizeof command, "(change_player_type %s %d %d)", team, unum, type);
  } else {
    length = std::snprintf(command, sizeof command, "(change_player_type %d %d)", unum, type);
  }
  if (length < 0 || length >= kCommandSize) return -1;
  return send(command);
}

// Object text of the move commands: "(player TEAM UNUM)", the team name as
// last seen in a global view. False when it does not fit.
bool TCore::move_player_text(Team_Value team, int unum, char* object, int size) {
  const char* name = team == our_team ? info->our_team_name : info->their_team_name;
  const int length = std::snprintf(object, static_cast<size_t>(size), "(player %s %d)", name, unum);
  return length >= 0 && length < size;
}

// Sends a formatted move command, or refuses it (-1) when the object text or
// the command did not fit its buffer: cut, it would move something else.
int TCore::send_move(bool object_fits, int length, const char* command) {
  if (!object_fits || length < 0 || length >= kCommandSize) {
    rerror("move command too long, not sent");
    return -1;
  }
  return send(command);
}

// "(move (player TEAM UNUM) X Y)"; trainer only.
int TCore::move_player(Team_Value team, int unum, float x, float y) {
  char object[kCommandSize];
  const bool fits = move_player_text(team, unum, object, sizeof object);
  char command[kCommandSize];
  const int length = std::snprintf(command, sizeof command, "(move %s %.2f %.2f)", object, d(x), d(y));
  return send_move(fits, length, command);
}

int TCore::move_player(Team_Value team, int unum, float x, float y, float c) {
  char object[kCommandSize];
  const bool fits = move_player_text(team, unum, object, sizeof object);
  char command[kCommandSize];
  const int length = std::snprintf(command, sizeof command, "(move %s %.2f %.2f %.2f)", object, d(x), d(y), d(c));
  return send_move(fits, length, command);
}

int TCore::move_player(Team_Value team, int unum, float x, float y, float c, float dd, float e) {
  char object[kCommandSize];
  const bool fits = move_player_text(team, unum, object, sizeof object);
  char command[kCommandSize];
  const int length = std::snprintf(command, sizeof command, "(move %s %.2f %.2f %.2f %.2f %.2f)", object, d(x),
                                   d(y), d(c), d(dd), d(e));
  return send_move(fits, length, command);
}

// "(move (ball) X Y ...)"; trainer only.
int TCore::move_ball(float x, float y) {
  char command[kCommandSize];
  std::snprintf(command, sizeof command, "(move (ball) %.2f %.2f)", d(x), d(y));
  return send(command);
}

int TCore::move_ball(float x, float y, float c) {
  char command[kCommandSize];
  std::snprintf(command, sizeof command, "(move (ball) %.2f %.2f %.2f)", d(x), d(y), d(c));
  return send(command);
}

int TCore::move_ball(float x, float y, float c, float dd, float e) {
  char command[kCommandSize];
  std::snprintf(command, sizeof command, "(move (ball) %.2f %.2f %.2f %.2f %.2f)", d(x), d(y), d(c), d(dd), d(e));
  return send(command);
}

// "(change_mode MODE)"; trainer only. other_mode has no word: nothing sent.
int TCore::change_mode(Play_Mode mode) {
  if (mode < 0 || mode >= kModeWordCount) return -1;
  char command[kCommandSize];
  std::snprintf(command, sizeof command, "(change_mode %s)", kModeWords[mode]);
  return send(command);
}
