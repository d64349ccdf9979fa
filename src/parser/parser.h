// The message parser: reads every datagram of the server in place and fills
// the world state (global views, look replies, referee words, hear messages,
// the init reply and the acknowledgements).
#ifndef COACH_PARSER_H
#define COACH_PARSER_H

#include "config.h"
#include "types.h"

class TCoach_Parser {
 public:
  // The parser writes the world state, the time of each visual message into
  // *cycle, and reads team_name and the log facade of the settings.
  TCoach_Parser(TConfig* config, TInfo* info, int* cycle);

  // One complete message: a zero-terminated text of at most 8192 characters.
  void parse_message(const char* text);
  void parse_look_msg(const char* text, bool global);
  void free_inf();

  void parse_referee_msg(const char* word);
  void parse_init_msg(const char* text);
  void parse_hear_com(const char* text);
  void parse_eye_com(const char* text);
  void parse_check_ball(const char* text);
  void parse_say_msg(const char* text);
  void player_param_fill(const char* text);
  void player_type_fill(const char* text);

  // Tokenizer: tokens end at a blank, ')' or the end of the text.
  static int get_integer(const char** cursor, bool skip);
  static float get_float(const char** cursor, bool skip);
  // Copies the token into destination (capacity kMessageSize).
  static void get_string(const char** cursor, char* destination);
  static void normalize_team_name(char* text);

 private:
  TConfig* config_;
  TInfo* info_;
  int* cycle_;
};

#endif
