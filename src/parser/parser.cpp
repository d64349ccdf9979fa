// The message parser: classifies each server datagram by its fifth character
// and reads it in place with a cursor into the world state, in one pass.
#include "parser/parser.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "parser/text_cursor.h"

using namespace parser_text;

namespace {


// ---- Referee words.

enum Referee_Match { whole_word, six_character_prefix };
// A goal scored by the team playing on the left or on the right.
enum Score_Action { no_score, goal_by_left, goal_by_right };

struct Referee_Row {
  const char* word;
  Referee_Match match;
  Play_Mode mode;
  Referee_Event event;
  Score_Action score;
};

// Tried from top to bottom; the first row that matches applies. The whole
// goal kick words come before the goal prefixes.
const Referee_Row kRefereeTable[] = {
    {"before_kick_off", whole_word, before_kick_off, no_event, no_score},
    {"corner_kick_l", whole_word, corner_kick_l, no_event, no_score},
    {"corner_kick_r", whole_word, corner_kick_r, no_event, no_score},
    {"free_kick_l", whole_word, free_kick_l, no_event, no_score},
    {"free_kick_r", whole_word, free_kick_r, no_event, no_score},
    {"goal_kick_l", whole_word, goal_kick_l, no_event, no_score},
    {"goal_kick_r", whole_word, goal_kick_r, no_event, no_score},
    {"kick_in_l", whole_word, kick_in_l, no_event, no_score},
    {"kick_in_r", whole_word, kick_in_r, no_event, no_score},
    {"kick_off_l", whole_word, kick_off_l, no_event, no_score},
    {"kick_off_r", whole_word, kick_off_r, no_event, no_score},
    {"play_on", whole_word, play_on, no_event, no_score},
    {"time_over", whole_word, time_over, no_event, no_score},
    {"foul_l", whole_word, other_mode, foul_l, no_score},
    {"foul_r", whole_word, other_mode, foul_r, no_score},
    {"offside_l", whole_word, other_mode, offside_l, no_score},
    {"offside_r", whole_word, other_mode, offside_r, no_score},
    {"goalie_catch_ball_l", whole_word, other_mode, goalie_catch_ball_l, no_score},
    {"goalie_catch_ball_r", whole_word, other_mode, goalie_catch_ball_r, no_score},
    {"goal_l", six_character_prefix, other_mode, goal_l, goal_by_left},
    {"goal_r", six_character_prefix, other_mode, goal_r, goal_by_right},
    {"half_time", whole_word, other_mode, half_time, no_score},
    {"time_up", whole_word, other_mode, time_up, no_score},
    {"time_up_without_a_team", whole_word, other_mode, time_up_without_a_team, no_score},
};

// The words of today's server that the table above does not know, read in
// the exact statistics mode only. Every play mode of the server without a
// Play_Mode of its own is a stoppage (other_mode), as play is not on in it;
// the fouls carry the foul event of their side. Cards (yellow_card_l_7,
// red_card_r_3) and the other announcements leave the play mode as it is
// and are in no table.
const Referee_Row kLaterRefereeTable[] = {
    {"drop_ball", whole_word, other_mode, no_event, no_score},
    {"foul_charge_l", whole_word, other_mode, foul_l, no_score},
    {"foul_charge_r", whole_word, other_mode, foul_r, no_score},
    {"foul_push_l", whole_word, other_mode, foul_l, no_score},
    {"foul_push_r", whole_word, other_mode, foul_r, no_score},
    {"foul_multiple_attack_l", whole_word, other_mode, foul_l, no_score},
    {"foul_multiple_attack_r", whole_word, other_mode, foul_r, no_score},
    {"foul_ballout_l", whole_word, other_mode, foul_l, no_score},
    {"foul_ballout_r", whole_word, other_mode, foul_r, no_score},
    {"back_pass_l", whole_word, other_mode, no_event, no_score},
    {"back_pass_r", whole_word, other_mode, no_event, no_score},
    {"free_kick_fault_l", whole_word, other_mode, no_event, no_score},
    {"free_kick_fault_r", whole_word, other_mode, no_event, no_score},
    {"catch_fault_l", whole_word, other_mode, no_event, no_score},
    {"catch_fault_r", whole_word, other_mode, no_event, no_score},
    {"indirect_free_kick_l", whole_word, other_mode, no_event, no_score},
    {"indirect_free_kick_r", whole_word, other_mode, no_event, no_score},
    {"illegal_defense_l", whole_word, other_mode, no_event, no_score},
    {"illegal_defense_r", whole_word, other_mode, no_event, no_score},
    {"penalty_kick_l", whole_word, other_mode, no_event, no_score},
    {"penalty_kick_r", whole_word, other_mode, no_event, no_score},
    {"penalty_setup_l", whole_word, other_mode, no_event, no_score},
    {"penalty_setup_r", whole_word, other_mode, no_event, no_score},
    {"penalty_ready_l", whole_word, other_mode, no_event, no_score},
    {"penalty_ready_r", whole_word, other_mode, no_event, no_score},
    {"penalty_taken_l", whole_word, other_mode, no_event, no_score},
    {"penalty_taken_r", whole_word, other_mode, no_event, no_score},
    {"penalty_miss_l", whole_word, other_mode, no_event, no_score},
    {"penalty_miss_r", whole_word, other_mode, no_event, no_score},
    {"penalty_score_l", whole_word, other_mode, no_event, no_score},
    {"penalty_score_r", whole_word, other_mode, no_event, no_score},
    {"first_half_over", whole_word, other_mode, no_event, no_score},
    {"pause", whole_word, other_mode, no_event, no_score},
    {"human_judge", whole_word, other_mode, no_event, no_score},
};

bool row_matches(const Referee_Row& row, const char* word) {
  if (row.match == six_character_prefix) return std::strncmp(word, row.word, 6) == 0;
  return std::strcmp(word, row.word) == 0;
}

// The first row of table that matches word applies: the play mode, the
// events and the score. False when no row matches (nothing changes).
template <size_t N>
bool apply_referee_word(const Referee_Row (&table)[N], const char* word, TInfo* info, int cycle) {
  for (const Referee_Row& row : table) {
    if (!row_matches(row, word)) continue;
    info->play_mode = row.mode;
    info->prev_referee_event = info->referee_event;
    info->referee_event = row.event;
    if (row.event == goalie_catch_ball_l || row.event == goalie_catch_ball_r) {
      ++info->catch_announcements;
      info->last_catch_side = row.event == goalie_catch_ball_l ? side_left : side_right;
    }
    if (row.score != no_score) {
      const Team_Side scorer = row.score == goal_by_left ? side_left : side_right;
      if (info->side == scorer) {
        ++info->our_score;
        info->our_last_goal_cycle = cycle;
      } else {
        ++info->their_score;
      }
    }
    return true;
  }
  return false;
}

// ---- Words of the acknowledgements.

struct Word_Value {
  const char* word;
  int value;
};

// "(ok check_ball T WORD)": the class of the ball's position.
const Word_Value kCheckBallWords[] = {{"in_field", 0}, {"out_of_field", 1}, {"goal_r", 2}, {"goal_l", 3}};
// "(ok eye WORD)".
const Word_Value kEyeWords[] = {{"on", eye_on}, {"off", eye_off}};

// The value of the token at p in table; false when it is none of its words.
template <size_t N>
bool lookup_word(const Word_Value (&table)[N], const char* p, int* value) {
  for (const Word_Value& row : table) {
    if (token_is(p, row.word)) {
      *value = row.value;
      return true;
    }
  }
  return false;
}

// The server's refusals of a type change, as "(warning WORD)" or "(error
// WORD)".
const char* const kTypeRefusalWords[] = {
    "cannot_sub_while_playon", "cannot_sub_while_penalty_shootouts", "no_subs_left",
    "out_of_range_player_type", "no_left_of_that_type",              "no_such_player",
    "max_of_that_type_on_field", "illegal_command_form",
};


}  // namespace

TCoach_Parser::TCoach_Parser(TConfig* config, TInfo* info, int* cycle) : config_(config), info_(info), cycle_(cycle) {}

// ---- Tokenizer.

int TCoach_Parser::get_integer(const char** cursor, bool skip) {
  const char* p = *cursor;
  const int value = read_integer(p);
  *cursor = end_token(p, skip);
  return value;
}

float TCoach_Parser::get_float(const char** cursor, bool skip) {
  const char* p = *cursor;
  const float value = read_float(p, p + std::strlen(p));
  *cursor = end_token(p, skip);
  return value;
}

void TCoach_Parser::get_string(const char** cursor, char* destination) { *cursor = copy_token(*cursor, destination); }

void TCoach_Parser::normalize_team_name(char* text) {
  const size_t length = std::strlen(text);
  if (length < 2) {
    text[0] = '\0';
    return;
  }
  std::memmove(text, text + 1, length - 2);
  text[length - 2] = '\0';
}

// ---- Dispatch.

// Every datagram of the server, e.g. "(see_global 12 ...)", "(hear 0
// referee kick_off_l)", "(init l ok)", "(ok eye on)". The parameter and
// player-type messages ("(server_param ...", "(player_param ...",
// "(player_type ..."), the CLang version messages ("(clang (ver ...") and
// every other message fall through with message_kind 0.
void TCoach_Parser::parse_message(const char* text) {
  config_->rlog(text);
  info_->message_kind = kMessageOther;
  info_->type_news.kind = type_news_none;
  if (text[0] == '\0' || text[1] == '\0' || text[2] == '\0' || text[3] == '\0') return;
  // The readers that rewrite the whole view or our side take only their own
  // message: a stray text with the same fifth character would otherwise feed
  // a view of cycle 0 to the statistics, or move us to the other side.
  switch (text[4]) {
    case '_':  // "(see_global ..."
      if (starts_with(text, "(see_global ")) parse_look_msg(text, true);
      break;
    case 'l':  // "(ok look ..."
      if (starts_with(text, "(ok look ")) parse_look_msg(text, false);
      break;
    case 'c':  // "(ok check_ball ...", "(ok change_player_type ...", not "(ok change_mode)"
      if (starts_with(text, "(ok check_ball "))
        parse_check_ball(text);
      else if (starts_with(text, "(ok change_player_type "))
        read_type_news(text, std::strlen("(ok change_player_type "), type_news_accepted, &info_->type_news);
      break;
    case 'e':  // "(ok eye ..."
      if (text[5] == 'y') parse_eye_com(text);
      break;
    case 'r':  // "(hear ..."
      parse_hear_com(text);
      break;
    case 's':  // "(ok say)"
      parse_say_msg(text);
      break;
    case 't':  // "(init ..."
      if (starts_with(text, "(init ")) parse_init_msg(text);
      break;
    default:
      if ((config_->statistics_mode == statistics_exact || config_->follows_types()) && parse_later_version_msg(text))
        break;
      read_type_refusal(text);
      report_server_reply(text);
      break;
  }
}

// "(warning WORD)" or "(error WORD)" whose word refuses a type change.
void TCoach_Parser::read_type_refusal(const char* text) {
  if (!starts_with(text, "(error ") && !starts_with(text, "(warning ")) return;
  const char* word = std::strchr(text, ' ') + 1;
  for (const char* refusal : kTypeRefusalWords) {
    const size_t n = std::strlen(refusal);
    if (std::strncmp(word, refusal, n) != 0 || (word[n] != ')' && word[n] != '\0')) continue;
    info_->type_news.kind = type_news_refused;
    info_->type_news.refusal = refusal;
    return;
  }
}

// The messages the exact statistics mode reads besides those of version 8:
// the server's parameters, its player types and the type changes. True when
// text was one of them.
bool TCoach_Parser::parse_later_version_msg(const char* text) {
  if (starts_with(text, "(player_type ")) {
    parse_player_type_msg(text);
  } else if (starts_with(text, "(change_player_type ")) {
    parse_change_player_type(text);
  } else if (starts_with(text, "(server_param ")) {
    parse_server_param_msg(text);
  } else if (starts_with(text, "(player_param ")) {
    parse_player_param_msg(text);
  } else {
    return false;
  }
  return true;
}

// "(error no_such_team)", "(warning message_not_null_terminated)": the
// server refusing or warning; the user sees it on standard error.
void TCoach_Parser::report_server_reply(const char* text) {
  if (!starts_with(text, "(error ") && !starts_with(text, "(warning ")) return;
  char line[kMessageSize];
  size_t length = 0;
  for (; text[length] != '\0' && length < sizeof line - 1; ++length)
    line[length] = text[length] == '\n' || text[length] == '\r' ? ' ' : text[length];
  line[length] = '\0';
  std::fprintf(stderr, "coach: server replied: %s\n", line);
}

// ---- Global view and look reply.

void TCoach_Parser::free_inf() {
  for (int unum = 1; unum <= 11; ++unum) {
    info_->teammates[unum].clear();
    info_->opponents[unum].clear();
  }
  info_->ball.pos = TPoint();
}

// (see_global TIME OBJ OBJ ...) and (ok look TIME OBJ OBJ ...), e.g.
//   (see_global 1371 ((g r) 52.5 0) ((g l) -52.5 0)
//    ((b) -12.0513 4.3307 0.812339 -0.0520158)
//    ((p "Kolvado" 1 goalie) -49.9 0.21 -1.2e-09 3.4e-10 91 -40)
//    ((p "Kolvado" 4) -20.1 -14.6 -0.139 -0.0019 -180 35 t) ...)
// The ball is ((b) x y vx vy); a player ((p "TEAM" N[ goalie]) x y vx vy
// body neck[ pointdir][ t]). Objects of other kinds and the tokens after a
// player's six numbers are passed over up to the next "((b" or "((p".
void TCoach_Parser::parse_look_msg(const char* text, bool global) {
  free_inf();
  info_->message_kind = kMessageVisual;
  const char* p = skip_chars(text, global ? 12 : 9);
  *cycle_ = integer_token(p);
  Team_Token last = {nullptr, 0, false};
  const char* const end = p + std::strlen(p);
  // The views of later client versions end a player with his flags.
  const bool flags = config_->statistics_mode == statistics_exact;
  while (*p != '\0') {
    if (p[0] == '(' && p[1] == '(') {
      if (p[2] == 'b') {
        Ball_Info& ball = info_->ball;
        float* const numbers[] = {&ball.pos.x, &ball.pos.y, &ball.vel.x, &ball.vel.y};
        p = read_numbers(skip_chars(p + 3, 2), end, numbers, 4);
      } else if (p[2] == 'p') {
        p = read_player(skip_one(p + 3), end, &last, flags);
      }
    }
    p = skip_one(p);
    while (*p != '(' && *p != '\0') ++p;
  }
}

float TCoach_Parser::decimal_float(unsigned mantissa, int fraction, bool negative) {
  // read_float's own quotient for the same digits.
  return static_cast<float>(mantissa) / kSignedFloatPowersOfTen[negative ? 1 : 0][fraction];
}

void TCoach_Parser::take_global_view(int time, const float ball[4], const Seen_Player* players, int count) {
  free_inf();
  info_->message_kind = kMessageVisual;
  *cycle_ = time;
  info_->ball.pos.x = ball[0];
  info_->ball.pos.y = ball[1];
  info_->ball.vel.x = ball[2];
  info_->ball.vel.y = ball[3];
  const bool flags = config_->statistics_mode == statistics_exact;
  const size_t our_length = strnlen(config_->team_name, sizeof config_->team_name);
  for (int i = 0; i < count; ++i) {
    const Seen_Player& seen = players[i];
    if (seen.unum < 1 || seen.unum > 11) continue;
    size_t name_length = std::strlen(seen.team);
    const bool ours = name_length == our_length && std::memcmp(seen.team, config_->team_name, name_length) == 0;
    if (name_length > static_cast<size_t>(kMessageSize - 1)) name_length = kMessageSize - 1;
    World_Player_Info& entry = enter_player(seen.team, name_length, ours, seen.unum, seen.goalie);
    entry.pos.x = seen.x;
    entry.pos.y = seen.y;
    entry.vel.x = seen.vx;
    entry.vel.y = seen.vy;
    entry.body_angle = seen.body;
    entry.neck_angle = seen.neck;
    if (!flags) continue;
    set_flag(&entry, seen.action);
    set_flag(&entry, seen.card);
  }
}

World_Player_Info& TCoach_Parser::enter_player(const char* name, size_t name_length, bool ours, int unum,
                                               bool goalie) {
  World_Player_Info& entry = ours ? info_->teammates[unum] : info_->opponents[unum];
  char* const team_name = ours ? info_->our_team_name : info_->their_team_name;
  std::memcpy(team_name, name, name_length);
  team_name[name_length] = '\0';
  if (goalie) {
    entry.goalie = true;
    (ours ? info_->our_goalie : info_->their_goalie) = unum;
  }
  entry.unum = unum;
  std::memcpy(entry.team, name, name_length);
  entry.team[name_length] = '\0';
  entry.seen = true;
  return entry;
}

void TCoach_Parser::set_flag(World_Player_Info* entry, char letter) {
  switch (letter) {
    case 'k': entry->kick_flag = true; break;
    case 't': entry->tackle_flag = true; break;
    case 'f': entry->foul_flag = true; break;
    case kYellowCard:
    case kRedCard: entry->card = letter; break;
    default: break;
  }
}

// "TEAM" N[ goalie]) x y vx vy body neck — the cursor on the opening quote.
// The name is the token with its first and last characters (the quotes)
// removed; it is ours only when it equals team_name exactly. A team's
// players come one after another, so the token is first compared with the
// previous player's (a compare that stops at the end of the text).
const char* TCoach_Parser::read_player(const char* p, const char* end, Team_Token* last, bool flags) {
  const char* const token = p;
  size_t token_length;
  bool ours;
  if (last->text != nullptr && std::strncmp(p, last->text, last->length) == 0 && is_delimiter(p[last->length])) {
    token_length = last->length;
    ours = last->ours;
    p += token_length;
  } else {
    p = to_delimiter(p);
    token_length = static_cast<size_t>(p - token);
    const size_t length = token_length >= 2 ? token_length - 2 : 0;
    ours = strnlen(config_->team_name, sizeof config_->team_name) == length &&
           std::memcmp(token + 1, config_->team_name, length) == 0;
    *last = Team_Token{token, token_length, ours};
  }
  size_t name_length = token_length >= 2 ? token_length - 2 : 0;
  if (name_length > static_cast<size_t>(kMessageSize - 1)) name_length = kMessageSize - 1;
  const char* const name = token + 1;
  p = skip_one(p);
  const int unum = integer_token(p);
  p = skip_one(p);
  if (unum < 1 || unum > 11) return p;

  const bool goalie = *p == 'o';  // the rest of "goalie) "
  if (goalie) p = skip_chars(p, 7);
  World_Player_Info& entry = enter_player(name, name_length, ours, unum, goalie);
  float* const numbers[] = {&entry.pos.x, &entry.pos.y, &entry.vel.x, &entry.vel.y, &entry.body_angle, &entry.neck_angle};
  p = read_numbers(p, end, numbers, 6);
  if (!flags || p[-1] != ' ') return p;
  return read_player_flags(p, &entry);
}

// What follows a player's six numbers in the views of client version 13
// and later, up to his closing parenthesis: "[ POINTDIR][ t| k| f][ y| r])",
// e.g. "-35 12 k)", "90 0 t y)", "10 0 -45 k)". One-letter words set the
// flags; other words (the pointing direction) are passed over. Returns the
// position after the closing parenthesis.
const char* TCoach_Parser::read_player_flags(const char* p, World_Player_Info* entry) {
  while (*p != '\0') {
    if (is_delimiter(p[1])) set_flag(entry, *p);
    p = to_delimiter(p);
    if (*p != ' ') return skip_one(p);
    ++p;
  }
  return p;
}

// ---- Referee words, e.g. "kick_off_l", "goal_l_1", "offside_r".
// A word in no row changes nothing.

void TCoach_Parser::parse_referee_msg(const char* word) {
  if (apply_referee_word(kRefereeTable, word, info_, *cycle_)) return;
  if (config_->statistics_mode == statistics_exact) apply_referee_word(kLaterRefereeTable, word, info_, *cycle_);
}

// ---- Other replies.

// (init SIDE ok), e.g. "(init l ok)": 'l' at index 6 is the left side, any
// other one-character word the right. The trainer's reply "(init ok)" names
// no side: the side stays as it was.
void TCoach_Parser::parse_init_msg(const char* text) {
  const char side = char_at(text, 6);
  if (side == ' ' || char_at(text, 7) != ' ') return;
  info_->side = side == 'l' ? side_left : side_right;
}

// (hear TIME referee WORD), (hear TIME self WORD), (hear TIME DIR WORD); the
// players' messages come as (hear 5 (p "Opponent" 6) "text"): their number
// is not one and reads as 0. The trainer hears the referee with the time
// after the sender: (hear referee TIME WORD). Only the referee's words are
// interpreted.
void TCoach_Parser::parse_hear_com(const char* text) {
  info_->message_kind = kMessageHear;
  const char* p = skip_chars(text, 6);
  if (token_is(p, "referee")) {
    p = next_token(p);
    info_->hear_sender = 'r';
    info_->hear_time = integer_token(p);
    p = copy_token(p, info_->hear_message);
    parse_referee_msg(info_->hear_message);
    return;
  }
  info_->hear_time = integer_token(p);
  if (starts_with(p, "(p \"")) {
    parse_player_hear(p);
    return;
  }
  if (*p == 'r') {
    info_->hear_sender = 'r';
    p = skip_chars(p, 8);
  } else if (*p == 's') {
    info_->hear_sender = 's';
    p = skip_chars(p, 5);
  } else {
    info_->hear_sender = 0;
    info_->hear_direction = float_token(p, p + std::strlen(p));
  }
  p = copy_token(p, info_->hear_message);
  if (info_->hear_sender == 'r') parse_referee_msg(info_->hear_message);
}

// A player's message as the online coach hears it, from the sender on:
// (p "TEAM" UNUM) "TEXT")  or  (p "TEAM" UNUM goalie) "TEXT"). The team's
// name goes to hear_team, the number to hear_unum (0 when it is not one of
// 1..11), the text without its quotes to hear_message (cut at its capacity;
// an unquoted text runs to the closing bracket).
void TCoach_Parser::parse_player_hear(const char* p) {
  info_->hear_sender = 'p';
  info_->hear_unum = 0;
  info_->hear_team[0] = '\0';
  info_->hear_message[0] = '\0';
  info_->hear_length = 0;
  p += 4;  // past (p "
  size_t length = 0;
  while (*p != '\0' && *p != '"') {
    if (length + 1 < sizeof info_->hear_team) info_->hear_team[length++] = *p;
    ++p;
  }
  info_->hear_team[length] = '\0';
  if (*p != '"') return;
  ++p;
  while (*p == ' ') ++p;
  const int unum = read_integer(p);
  info_->hear_unum = unum >= 1 && unum <= 11 ? unum : 0;
  while (*p != '\0' && *p != ')') ++p;
  if (*p != ')') {
    info_->hear_unum = 0;
    return;
  }
  ++p;
  while (*p == ' ') ++p;
  const bool quoted = *p == '"';
  if (quoted) ++p;
  length = 0;
  for (; *p != '\0' && *p != (quoted ? '"' : ')'); ++p)
    if (length + 1 < static_cast<size_t>(kMessageSize)) info_->hear_message[length++] = *p;
  info_->hear_message[length] = '\0';
  info_->hear_length = static_cast<int>(length);
}

// (ok eye on) / (ok eye off); any other word leaves the status.
void TCoach_Parser::parse_eye_com(const char* text) {
  int status = 0;
  if (lookup_word(kEyeWords, skip_chars(text, 8), &status)) info_->eye_status = static_cast<Eye_Status>(status);
}

// (ok check_ball TIME in_field|out_of_field|goal_r|goal_l), e.g.
// "(ok check_ball 310 in_field)"; any other word leaves the class.
void TCoach_Parser::parse_check_ball(const char* text) {
  const char* p = skip_chars(text, 15);
  info_->check_ball_time = integer_token(p);
  int result = 0;
  if (lookup_word(kCheckBallWords, p, &result)) info_->check_ball_result = result;
}

// (ok say): nothing to record.
void TCoach_Parser::parse_say_msg(const char* text) { (void)text; }

// (player_param TYPES SUBS PTMAX F1 ... F16): positional numbers.
void TCoach_Parser::player_param_fill(const char* text) {
  const char* p = skip_chars(text, 14);
  TConfig& c = *config_;
  c.player_types = integer_token(p);
  c.subs_max = integer_token(p);
  c.pt_max = integer_token(p);
  const char* const end = p + std::strlen(p);
  float* const fields[] = {
      &c.player_speed_max_delta_min, &c.player_speed_max_delta_max, &c.stamina_inc_max_delta_factor,
      &c.player_decay_delta_min,     &c.player_decay_delta_max,     &c.inertia_moment_delta_factor,
      &c.dash_power_rate_delta_min,  &c.dash_power_rate_delta_max,  &c.player_size_delta_factor,
      &c.kickable_margin_delta_min,  &c.kickable_margin_delta_max,  &c.kick_rand_delta_factor,
      &c.extra_stamina_delta_min,    &c.extra_stamina_delta_max,    &c.effort_max_delta_factor,
      &c.effort_min_delta_factor};
  for (float* field : fields) *field = float_token(p, end);
}

// (player_type ID F1 ... F11): eleven numbers of type ID 0..6; other ids
// are ignored.
void TCoach_Parser::player_type_fill(const char* text) {
  const char* p = skip_chars(text, 13);
  const int id = integer_token(p);
  const int types = static_cast<int>(sizeof config_->player_type_params / sizeof config_->player_type_params[0]);
  if (id < 0 || id >= types) return;
  const char* const end = p + std::strlen(p);
  for (float& value : config_->player_type_params[id]) value = float_token(p, end);
}

