// The message parser: reads every datagram of the server in place and fills
// the world state (global views, look replies, referee words, hear messages,
// the init reply and the acknowledgements).
#ifndef KOLVADO_PARSER_PARSER_H
#define KOLVADO_PARSER_PARSER_H

#include <cstddef>

#include "config/config.h"
#include "parser/types.h"

// One player of a global view as its values rather than its text (the
// offline run has them so from a game log): what read_player reads of him.
struct Seen_Player {
  const char* team = "";  // his team's name, without the quotes
  int unum = 0;
  bool goalie = false;
  float x = 0, y = 0, vx = 0, vy = 0, body = 0, neck = 0;
  char action = 0;  // the flag after his numbers: 't', 'k', 'f' or 0
  char card = 0;    // kYellowCard, kRedCard or 0
};

class TCoach_Parser {
 public:
  // The parser writes the world state, the time of each visual message into
  // *cycle, and reads team_name and the log facade of the settings.
  TCoach_Parser(TConfig* config, TInfo* info, int* cycle);

  // One complete message: a zero-terminated text of at most 8192 characters.
  // The fifth character picks the reader; anything else falls through.
  void parse_message(const char* text);
  // Global view (global true) or look reply (global false).
  void parse_look_msg(const char* text, bool global);
  // Clears the per-view data: every player entry and the ball's position.
  void free_inf();
  // A global view as its values, taken as parse_look_msg takes its text
  // (ball: x, y, vx, vy).
  void take_global_view(int time, const float ball[4], const Seen_Player* players, int count);
  // The float that the text [-]DIGITS with fraction of them after the point
  // reads as, for at most 10 digits and a mantissa of at most 2^24.
  static float decimal_float(unsigned mantissa, int fraction, bool negative);

  // One referee word (the first word of a heard text).
  void parse_referee_msg(const char* word);
  void parse_init_msg(const char* text);
  void parse_hear_com(const char* text);
  void parse_player_hear(const char* p);
  void parse_eye_com(const char* text);
  void parse_check_ball(const char* text);
  void parse_say_msg(const char* text);
  // Positional readers of the server's parameter messages; nothing routes
  // them (the settings keep the defaults and the configuration file).
  void player_param_fill(const char* text);
  void player_type_fill(const char* text);

  // Readers of the exact statistics mode (client version 14 and later): the
  // server's named parameter messages and the type changes.
  void parse_player_type_msg(const char* text);
  void parse_server_param_msg(const char* text);
  void parse_player_param_msg(const char* text);
  void parse_change_player_type(const char* text);
  // A player type whose values cannot be (a negative size, kickable margin,
  // kick noise, kick power rate or speed, a decay outside 0..1, one of them
  // not a finite number) is not taken: the statistics treat it as a type the server did
  // not describe. One line on standard error says so for the first such
  // type, unless the caller says it itself (the offline run names the file).
  void set_type_reports(bool on) { type_reports_ = on; }

  // Tokenizer: tokens end at a blank, ')' or the end of the text; no call
  // moves the cursor past the end of the text.
  // Leading decimal digits after an optional sign (none: 0); values beyond
  // the range of int saturate at INT_MIN / INT_MAX.
  static int get_integer(const char** cursor, bool skip);
  // The decimal number at the start of the token (sign, digits, point,
  // exponent), rounded to float exactly as strtof rounds it; none: 0.
  static float get_float(const char** cursor, bool skip);
  // Copies the token into destination (capacity kMessageSize, cut there);
  // the cursor stays on the delimiter.
  static void get_string(const char** cursor, char* destination);
  // Removes the first and the last character (the quotes of a team name).
  static void normalize_team_name(char* text);

 private:
  // "(error ...)" and "(warning ...)": one line on standard error.
  void report_server_reply(const char* text);
  // A refusal of a type change into the world state's type news.
  void read_type_refusal(const char* text);
  // The team name token of the previous player object in a view.
  struct Team_Token {
    const char* text;
    size_t length;
    bool ours;
  };
  // One player object, the cursor just past "((p "; end is the text's zero
  // byte. With flags, also the flags after his numbers.
  const char* read_player(const char* cursor, const char* end, Team_Token* last, bool flags);
  const char* read_player_flags(const char* cursor, World_Player_Info* entry);
  // The entry of a player a view names (1..11), his team's name (cut to
  // fit) and his goalie mark written, the world's names of the teams too.
  World_Player_Info& enter_player(const char* name, size_t name_length, bool ours, int unum, bool goalie);
  // A one-letter flag of a view: kick, tackle, foul or his card; any other
  // letter changes nothing.
  static void set_flag(World_Player_Info* entry, char letter);
  bool parse_later_version_msg(const char* text);

  TConfig* config_;
  TInfo* info_;
  int* cycle_;
  bool type_reports_ = true;
  bool type_reported_ = false;
};

#endif
