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

namespace {

// ---- Cursor helpers. The end of the text is its zero byte; none of them
// ---- moves past it.

// Tokens end at a blank, a closing parenthesis or the end of the text.
struct Delimiter_Table {
  bool is[256];
  constexpr Delimiter_Table() : is() {
    is[static_cast<unsigned char>('\0')] = true;
    is[static_cast<unsigned char>(' ')] = true;
    is[static_cast<unsigned char>(')')] = true;
  }
};
constexpr Delimiter_Table kDelimiters;
inline bool is_delimiter(char c) { return kDelimiters.is[static_cast<unsigned char>(c)]; }

// Moves count characters on, or to the end of the text.
inline const char* skip_chars(const char* p, int count) {
  for (; count > 0 && *p != '\0'; --count) ++p;
  return p;
}

// Moves one character on, unless at the end of the text.
inline const char* skip_one(const char* p) { return *p != '\0' ? p + 1 : p; }

// The character at index, or the zero byte when the text ends before it.
inline char char_at(const char* text, int index) {
  for (int i = 0; i < index; ++i)
    if (text[i] == '\0') return '\0';
  return text[index];
}

// Moves to the delimiter that ends the token at p.
inline const char* to_delimiter(const char* p) {
  while (!is_delimiter(*p)) ++p;
  return p;
}

// Moves to the end of the token and, when skip is set, past its delimiter
// (not past the end of the text).
inline const char* end_token(const char* p, bool skip) {
  p = to_delimiter(p);
  if (skip && *p != '\0') ++p;
  return p;
}

// Whether the text at p begins with prefix (stops at the first difference,
// so it never reads past the end of the text).
inline bool starts_with(const char* p, const char* prefix) {
  for (; *prefix != '\0'; ++p, ++prefix)
    if (*p != *prefix) return false;
  return true;
}

// Whether the token at p is exactly word.
inline bool token_is(const char* p, const char* word) {
  const size_t length = std::strlen(word);
  return std::strncmp(p, word, length) == 0 && is_delimiter(p[length]);
}

// Copies the token at p into destination (capacity kMessageSize, cut
// there); returns the delimiter.
const char* copy_token(const char* p, char* destination) {
  const char* start = p;
  p = to_delimiter(p);
  size_t length = static_cast<size_t>(p - start);
  if (length > static_cast<size_t>(kMessageSize - 1)) length = kMessageSize - 1;
  if (length > 0) std::memcpy(destination, start, length);
  destination[length] = '\0';
  return p;
}

// ---- Numbers as the server prints them: "-12.0513", "91", "-8.94245e-09".

// The value of a decimal digit character; 10 or more for any other byte.
inline unsigned digit_value(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Leading digits after an optional sign; p moves past them. No digits: 0.
// Beyond the range of int the value saturates.
inline int read_integer(const char*& p) {
  const char* s = p;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  if (digit_value(*s) >= 10) return 0;
  std::uint64_t value = 0;
  for (unsigned d; (d = digit_value(*s)) < 10; ++s)
    if (value <= 0xFFFFFFFFu) value = value * 10u + d;
  p = s;
  if (negative) return value >= 0x80000000u ? INT_MIN : -static_cast<int>(value);
  return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// Powers of ten that a float holds exactly (10^10 = 2^10 * 9765625).
const float kFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
const int kFloatPowerLimit = 10;
// The same with their signs: a quotient by -10^k is the quotient by 10^k
// negated, rounded the same way (0 gives -0), so the sign of the number
// costs no branch.
const float kSignedFloatPowersOfTen[2][11] = {
    {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f},
    {-1e0f, -1e1f, -1e2f, -1e3f, -1e4f, -1e5f, -1e6f, -1e7f, -1e8f, -1e9f, -1e10f}};
// Every integer up to 2^24 is a float exactly.
const std::uint64_t kFloatMantissaLimit = std::uint64_t(1) << 24;

// Powers of ten 10^-64 .. 10^38 as doubles, each the double nearest to it.
const int kWideLowest = -64;
const double kWidePowersOfTen[] = {
    1e-64, 1e-63, 1e-62, 1e-61, 1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55,
    1e-54, 1e-53, 1e-52, 1e-51, 1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45,
    1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35,
    1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25,
    1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15,
    1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5,
    1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
    1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25,
    1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35,
    1e36, 1e37, 1e38,
};
const int kWideHighest = kWideLowest + static_cast<int>(sizeof kWidePowersOfTen / sizeof kWidePowersOfTen[0]) - 1;
// Every integer up to 2^53 is a double exactly.
const std::uint64_t kWideMantissaLimit = std::uint64_t(1) << 53;
// Digits the 64-bit accumulator takes without wrapping.
const int kMantissaDigits = 19;
// The 29 low mantissa bits of a double that narrowing to float drops, their
// value when the double lies halfway between two floats, and how close (in
// units of the double's last place) a product may come to such a point
// before the short path gives up: its error is below 2 units.
const std::uint64_t kDroppedBits = (std::uint64_t(1) << 29) - 1;
const std::uint64_t kHalfwayBits = std::uint64_t(1) << 28;
const std::uint64_t kHalfwayMargin = 16;
// The normal floats from 2^-126 up to 2^127: the dropped bits are 29 there.
const double kWideMinimum = 0x1p-126;
const double kWideMaximum = 0x1p127;

// The full conversion, for what the short paths cannot round exactly. The
// caller has checked that the decimal number at start is one strtof reads
// the same way (sign, digits, point, exponent; no "inf", "nan" or "0x").
// errno is kept: the parser runs inside a signal handler.
__attribute__((noinline)) float convert_exactly(const char* start) {
  const int saved = errno;
  const float value = std::strtof(start, nullptr);
  errno = saved;
  return value;
}

// Exponent forms and long mantissas: m * 10^e in double. The power is the
// double nearest to 10^e and the product rounds once more, so the double
// is within 2 units of its last place of the exact value; narrowing it to
// float then gives the correctly rounded float unless a float halfway
// point lies that close, which goes to the full conversion, as does
// everything outside the normal float range.
__attribute__((noinline)) float read_wide(std::uint64_t mantissa, int exponent, bool negative, const char* start) {
  if (mantissa <= kWideMantissaLimit && exponent >= kWideLowest && exponent <= kWideHighest) {
    const double wide = static_cast<double>(mantissa) * kWidePowersOfTen[exponent - kWideLowest];
    std::uint64_t bits;
    std::memcpy(&bits, &wide, sizeof bits);
    const std::uint64_t dropped = bits & kDroppedBits;
    const std::uint64_t distance = dropped > kHalfwayBits ? dropped - kHalfwayBits : kHalfwayBits - dropped;
    if (wide >= kWideMinimum && wide < kWideMaximum && distance > kHalfwayMargin) {
      const float value = static_cast<float>(wide);
      return negative ? -value : value;
    }
  }
  return convert_exactly(start);
}

// The rest of read_float, for what its short path leaves: no digits (0, p
// stays), exponent forms (-8.94245e-09, 5.30837e-38), long mantissas. s is
// the character after the mantissa's digits, of which there are digits,
// fraction after the point; mantissa holds them unless there are more
// than 19.
__attribute__((noinline)) float read_float_rest(const char*& p, const char* s, std::uint64_t mantissa,
                                                 unsigned digits, unsigned fraction, bool negative) {
  if (digits == 0) return 0.0f;
  const char* const start = p;
  int exponent = -static_cast<int>(fraction);
  if ((*s | 0x20) == 'e') {  // e or E, taken only with digits after it
    const char* e = s + 1;
    const bool exponent_negative = *e == '-';
    if (exponent_negative || *e == '+') ++e;
    if (digit_value(*e) < 10) {
      int value = 0;
      for (unsigned d; (d = digit_value(*e)) < 10; ++e)
        if (value < 100000) value = value * 10 + static_cast<int>(d);
      exponent += exponent_negative ? -value : value;
      s = e;
    }
  }
  p = s;
  if (digits > static_cast<unsigned>(kMantissaDigits)) return convert_exactly(start);
  if (mantissa == 0) return negative ? -0.0f : 0.0f;
  if (mantissa <= kFloatMantissaLimit && exponent >= -kFloatPowerLimit && exponent <= kFloatPowerLimit) {
    float value = static_cast<float>(mantissa);
    value = exponent < 0 ? value / kFloatPowersOfTen[-exponent] : value * kFloatPowersOfTen[exponent];
    return negative ? -value : value;
  }
  return read_wide(mantissa, exponent, negative, start);
}

// The decimal number [sign] digits [. digits] [(e|E) [sign] digits] at p,
// rounded to float as strtof rounds it; p moves past it. No digits: 0 and
// p stays. The numbers the server prints most (at most 10 digits, a
// mantissa of at most 2^24, no exponent) are one division of two exact
// floats, the mantissa by a power of ten, which IEEE arithmetic rounds
// correctly: the float strtof gives. read_float_rest reads the others.
// Eight fraction digits at once: the bytes at s (at least 8 before the end
// of the text) as one little-endian word. Returns the number of leading
// digits (0..7) and their value in *value, or 8 when all eight are digits
// (the caller reads those one by one). A byte below '0' sets its top bit in
// x - 0x30..30 and one above '9' in x + 0x46..46; the borrows and carries
// of those sums only reach the bytes after the first non-digit. The
// digits' values are then combined pairwise (the usual three multiplications).
inline unsigned fraction_digits(const char* s, std::uint64_t* value) {
  std::uint64_t x;
  std::memcpy(&x, s, sizeof x);
  const std::uint64_t low = x - 0x3030303030303030u;
  const std::uint64_t ends = (low | (x + 0x4646464646464646u)) & 0x8080808080808080u;
  if (ends == 0) return 8;
  const unsigned count = static_cast<unsigned>(__builtin_ctzll(ends)) >> 3;
  // The digits moved to the top bytes; the bytes below are leading zeros.
  std::uint64_t v = (low << (8 * (7 - count))) << 8;
  v = v * 10u + (v >> 8);
  v = (((v & 0x000000FF000000FFu) * 0x000F424000000064u) + (((v >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >> 32;
  *value = v & 0xFFFFFFFFu;
  return count;
}

// Powers of ten up to 10^7 as integers: the scale of the mantissa for the
// fraction digits read at once.
const std::uint64_t kIntegerPowersOfTen[] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const bool kWordFractions = true;
#else
const bool kWordFractions = false;
#endif

// end is the text's zero byte: the fraction is read a word at a time only
// when its 8 bytes lie before it, so no read passes the end of the text.
__attribute__((always_inline)) inline float read_float(const char*& p, const char* end) {
  const char* s = p;
  const bool negative = *s == '-';
  s += static_cast<int>(negative) | static_cast<int>(*s == '+');
  const char* const integer_part = s;
  std::uint64_t mantissa = 0;  // wraps beyond 19 digits; not used then
  unsigned d = digit_value(*s);
  for (; d < 10; d = digit_value(*++s)) mantissa = mantissa * 10u + d;
  unsigned digits = static_cast<unsigned>(s - integer_part);
  unsigned fraction = 0;
  if (d == static_cast<unsigned>('.' - '0')) {
    const char* const fraction_part = ++s;
    std::uint64_t value;
    unsigned count;
    if (kWordFractions && end - s >= 8 && (count = fraction_digits(s, &value)) < 8) {
      mantissa = mantissa * kIntegerPowersOfTen[count] + value;
      s += count;
    } else {
      for (d = digit_value(*s); d < 10; d = digit_value(*++s)) mantissa = mantissa * 10u + d;
    }
    fraction = static_cast<unsigned>(s - fraction_part);
    digits += fraction;
  }
  if (digits - 1u < 10u && mantissa <= kFloatMantissaLimit && (*s | 0x20) != 'e') {
    p = s;
    return static_cast<float>(mantissa) / kSignedFloatPowersOfTen[negative][fraction];
  }
  return read_float_rest(p, s, mantissa, digits, fraction, negative);
}

// Moves past the delimiter that ends the token at p (never past the end);
// a number is almost always followed by its delimiter at once.
inline const char* next_token(const char* p) {
  if (*p == ' ' || *p == ')') return p + 1;
  return end_token(p, true);
}

// One number token: the number at its start, the rest of the token passed
// over, then past the delimiter.
__attribute__((always_inline)) inline float float_token(const char*& p, const char* end) {
  const float value = read_float(p, end);
  p = next_token(p);
  return value;
}

inline int integer_token(const char*& p) {
  const int value = read_integer(p);
  p = next_token(p);
  return value;
}

// count number tokens into fields, in order.
const char* read_numbers(const char* p, const char* end, float* const* fields, int count) {
  for (int i = 0; i < count; ++i) *fields[i] = float_token(p, end);
  return p;
}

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

// The leading integer of text (after blanks) as the replies to type changes
// give it; false when there is none or it is beyond a million.
bool read_reply_int(const char** text, int* value) {
  const char* p = *text;
  while (*p == ' ') ++p;
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  if (end == p || v < -1000000 || v > 1000000) return false;
  *value = static_cast<int>(v);
  *text = end;
  return true;
}

// The two numbers after a prefix of count characters into the news; no news
// unless both are there.
void read_type_news(const char* text, size_t count, Type_News_Kind kind, Type_News* news) {
  const char* p = text + count;
  int unum = 0;
  int type = 0;
  if (!read_reply_int(&p, &unum) || !read_reply_int(&p, &type)) return;
  news->kind = kind;
  news->unum = unum;
  news->type = type;
}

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

// ---- Parameters and player types of the exact statistics mode: named
// ---- values "(name value)(name value)...", in any order.

namespace {

template <class Record, class Value>
struct Named_Field {
  const char* name;
  Value Record::*field;
};

// Every "(name value)" of the text whose name is in table sets that field;
// other names are passed over. Integers read as their leading digits.
template <class Record, class Value, size_t N>
void read_named_values(const char* p, const Named_Field<Record, Value> (&table)[N], Record* record) {
  const char* const end = p + std::strlen(p);
  while (*p != '\0') {
    if (*p++ != '(') continue;
    const char* const name = p;
    p = to_delimiter(p);
    if (*p != ' ') continue;
    const size_t length = static_cast<size_t>(p - name);
    ++p;
    for (const Named_Field<Record, Value>& f : table) {
      if (std::strlen(f.name) != length || std::memcmp(f.name, name, length) != 0) continue;
      if (std::is_integral<Value>::value)
        record->*f.field = static_cast<Value>(read_integer(p));
      else
        record->*f.field = static_cast<Value>(read_float(p, end));
      break;
    }
  }
}

const Named_Field<Player_Type_Info, float> kPlayerTypeFields[] = {
    {"player_speed_max", &Player_Type_Info::player_speed_max},
    {"stamina_inc_max", &Player_Type_Info::stamina_inc_max},
    {"player_decay", &Player_Type_Info::player_decay},
    {"inertia_moment", &Player_Type_Info::inertia_moment},
    {"dash_power_rate", &Player_Type_Info::dash_power_rate},
    {"player_size", &Player_Type_Info::player_size},
    {"kickable_margin", &Player_Type_Info::kickable_margin},
    {"kick_rand", &Player_Type_Info::kick_rand},
    {"extra_stamina", &Player_Type_Info::extra_stamina},
    {"effort_max", &Player_Type_Info::effort_max},
    {"effort_min", &Player_Type_Info::effort_min},
    {"kick_power_rate", &Player_Type_Info::kick_power_rate},
    {"foul_detect_probability", &Player_Type_Info::foul_detect_probability},
    {"catchable_area_l_stretch", &Player_Type_Info::catchable_area_l_stretch},
};

// The name of the first value the statistics of a type rest on that cannot
// be (and the value), or null: a size, margin, kick noise, kick power rate
// or speed below 0, a decay outside 0..1, or one that is not finite.
const char* impossible_type_value(const Player_Type_Info& type, float* value) {
  struct Range {
    const char* name;
    float Player_Type_Info::*field;
    float lowest, highest;
  };
  static const Range kRanges[] = {
      {"player_size", &Player_Type_Info::player_size, 0.0f, HUGE_VALF},
      {"kickable_margin", &Player_Type_Info::kickable_margin, 0.0f, HUGE_VALF},
      {"kick_rand", &Player_Type_Info::kick_rand, 0.0f, HUGE_VALF},
      {"kick_power_rate", &Player_Type_Info::kick_power_rate, 0.0f, HUGE_VALF},
      {"player_speed_max", &Player_Type_Info::player_speed_max, 0.0f, HUGE_VALF},
      {"player_decay", &Player_Type_Info::player_decay, 0.0f, 1.0f},
  };
  for (const Range& r : kRanges) {
    *value = type.*r.field;
    if (!(*value >= r.lowest && *value <= r.highest) || !std::isfinite(*value)) return r.name;
  }
  return nullptr;
}

const Named_Field<Server_Param_Info, float> kServerParamFields[] = {
    {"ball_size", &Server_Param_Info::ball_size},
    {"ball_decay", &Server_Param_Info::ball_decay},
    {"ball_rand", &Server_Param_Info::ball_rand},
    {"player_size", &Server_Param_Info::player_size},
    {"kickable_margin", &Server_Param_Info::kickable_margin},
    {"goal_width", &Server_Param_Info::goal_width},
    {"tackle_dist", &Server_Param_Info::tackle_dist},
    {"tackle_back_dist", &Server_Param_Info::tackle_back_dist},
    {"tackle_width", &Server_Param_Info::tackle_width},
    {"catchable_area_l", &Server_Param_Info::catchable_area_l},
    {"catchable_area_w", &Server_Param_Info::catchable_area_w},
    {"maxpower", &Server_Param_Info::maxpower},
    {"stamina_max", &Server_Param_Info::stamina_max},
    {"effort_dec_thr", &Server_Param_Info::effort_dec_thr},
    {"stamina_capacity", &Server_Param_Info::stamina_capacity},
    {"recover_dec_thr", &Server_Param_Info::recover_dec_thr},
    {"recover_dec", &Server_Param_Info::recover_dec},
    {"recover_min", &Server_Param_Info::recover_min},
    {"recover_init", &Server_Param_Info::recover_init},
    {"effort_dec", &Server_Param_Info::effort_dec},
    {"effort_inc_thr", &Server_Param_Info::effort_inc_thr},
    {"effort_inc", &Server_Param_Info::effort_inc},
    {"max_dash_power", &Server_Param_Info::max_dash_power},
    {"min_dash_power", &Server_Param_Info::min_dash_power},
    {"back_dash_rate", &Server_Param_Info::back_dash_rate},
    {"side_dash_rate", &Server_Param_Info::side_dash_rate},
    {"dash_angle_step", &Server_Param_Info::dash_angle_step},
    {"player_rand", &Server_Param_Info::player_rand},
    {"half_time", &Server_Param_Info::half_time},
    {"simulator_step", &Server_Param_Info::simulator_step},
    {"nr_normal_halfs", &Server_Param_Info::nr_normal_halfs},
    {"extra_half_time", &Server_Param_Info::extra_half_time},
    {"nr_extra_halfs", &Server_Param_Info::nr_extra_halfs},
};

const Named_Field<Server_Param_Info, int> kServerParamIntegers[] = {
    {"freeform_wait_period", &Server_Param_Info::freeform_wait_period},
    {"freeform_send_period", &Server_Param_Info::freeform_send_period},
    {"say_coach_cnt_max", &Server_Param_Info::say_coach_cnt_max},
    {"say_coach_msg_size", &Server_Param_Info::say_coach_msg_size},
};

const Named_Field<TConfig, int> kPlayerParamIntegers[] = {
    {"player_types", &TConfig::player_types},
    {"subs_max", &TConfig::subs_max},
    {"pt_max", &TConfig::pt_max},
    {"allow_mult_default_type", &TConfig::allow_mult_default_type},
};

const Named_Field<TConfig, float> kPlayerParamReals[] = {
    {"player_speed_max_delta_min", &TConfig::player_speed_max_delta_min},
    {"player_speed_max_delta_max", &TConfig::player_speed_max_delta_max},
    {"stamina_inc_max_delta_factor", &TConfig::stamina_inc_max_delta_factor},
    {"player_decay_delta_min", &TConfig::player_decay_delta_min},
    {"player_decay_delta_max", &TConfig::player_decay_delta_max},
    {"inertia_moment_delta_factor", &TConfig::inertia_moment_delta_factor},
    {"dash_power_rate_delta_min", &TConfig::dash_power_rate_delta_min},
    {"dash_power_rate_delta_max", &TConfig::dash_power_rate_delta_max},
    {"player_size_delta_factor", &TConfig::player_size_delta_factor},
    {"kickable_margin_delta_min", &TConfig::kickable_margin_delta_min},
    {"kickable_margin_delta_max", &TConfig::kickable_margin_delta_max},
    {"kick_rand_delta_factor", &TConfig::kick_rand_delta_factor},
    {"extra_stamina_delta_min", &TConfig::extra_stamina_delta_min},
    {"extra_stamina_delta_max", &TConfig::extra_stamina_delta_max},
    {"effort_max_delta_factor", &TConfig::effort_max_delta_factor},
    {"effort_min_delta_factor", &TConfig::effort_min_delta_factor},
};

}  // namespace

// (player_type (id N)(player_speed_max 1.05)...(kickable_margin 0.7)...):
// the type of id N, 0 <= N < kMaxPlayerTypes; other ids are ignored.
void TCoach_Parser::parse_player_type_msg(const char* text) {
  const char* p = skip_chars(text, 13);
  const char* head = p;
  while (*head == ' ') ++head;
  if (!starts_with(head, "(id ")) info_->type_without_id = true;
  if (!starts_with(p, "(id ")) return;
  p += 4;
  const int id = read_integer(p);
  if (id < 0 || id >= kMaxPlayerTypes) return;
  Player_Type_Info& type = info_->player_types[id];
  type = Player_Type_Info();
  read_named_values(p, kPlayerTypeFields, &type);
  if (id >= info_->player_type_count) info_->player_type_count = id + 1;
  float value = 0.0f;
  const char* const bad = impossible_type_value(type, &value);
  if (bad != nullptr) {
    type = Player_Type_Info();
    if (type_reports_ && !type_reported_)
      std::fprintf(stderr,
                   "coach: player type %d has an impossible %s (%g): its values are not taken (said for the first "
                   "such type only)\n",
                   id, bad, static_cast<double>(value));
    type_reported_ = true;
    return;
  }
  type.known = true;
}

// (server_param (audio_cut_dist 50)(auto_mode 1)...(ball_decay 0.94)...).
void TCoach_Parser::parse_server_param_msg(const char* text) {
  read_named_values(text, kServerParamFields, &info_->server_params);
  read_named_values(text, kServerParamIntegers, &info_->server_params);
  info_->server_params.received = true;
}

// (player_param (allow_mult_default_type 0)...(kickable_margin_delta_max 0.1)
// ...(player_types 18)...(pt_max 1)...(subs_max 3)).
void TCoach_Parser::parse_player_param_msg(const char* text) {
  read_named_values(text, kPlayerParamIntegers, config_);
  read_named_values(text, kPlayerParamReals, config_);
  info_->player_params_received = true;
  if (std::strstr(text, "(pt_max ") != nullptr) info_->pt_max_named = true;
}

// (change_player_type UNUM TYPE): our player UNUM is now of type TYPE;
// (change_player_type UNUM): the opponent UNUM changed type, which one is
// not said. Uniform numbers outside 1..11 change nothing; a type outside
// the table, or a word, leaves his type unknown.
void TCoach_Parser::parse_change_player_type(const char* text) {
  read_type_news(text, std::strlen("(change_player_type "), type_news_changed, &info_->type_news);
  const char* p = skip_chars(text, 20);
  const int unum = integer_token(p);
  if (unum < 1 || unum > 11) return;
  const bool ours = p[-1] == ' ';
  World_Player_Info& player = ours ? info_->teammates[unum] : info_->opponents[unum];
  ++player.type_changes;
  player.player_type = -1;
  if (!ours || digit_value(*p) >= 10) return;
  const int type = read_integer(p);
  if (type < kMaxPlayerTypes) player.player_type = type;
}
