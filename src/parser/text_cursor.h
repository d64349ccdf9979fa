// Cursor and number readers over the zero-terminated text of a server message.
#ifndef KOLVADO_PARSER_TEXT_CURSOR_H
#define KOLVADO_PARSER_TEXT_CURSOR_H

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "config/config.h"
#include "parser/types.h"

namespace parser_text {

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
inline const char* copy_token(const char* p, char* destination) {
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
inline __attribute__((noinline)) float convert_exactly(const char* start) {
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
inline __attribute__((noinline)) float read_wide(std::uint64_t mantissa, int exponent, bool negative, const char* start) {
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
inline __attribute__((noinline)) float read_float_rest(const char*& p, const char* s, std::uint64_t mantissa,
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
inline __attribute__((always_inline)) float read_float(const char*& p, const char* end) {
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
inline __attribute__((always_inline)) float float_token(const char*& p, const char* end) {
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
inline const char* read_numbers(const char* p, const char* end, float* const* fields, int count) {
  for (int i = 0; i < count; ++i) *fields[i] = float_token(p, end);
  return p;
}

// The leading integer of text (after blanks) as the replies to type changes
// give it; false when there is none or it is beyond a million.
inline bool read_reply_int(const char** text, int* value) {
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
inline void read_type_news(const char* text, size_t count, Type_News_Kind kind, Type_News* news) {
  const char* p = text + count;
  int unum = 0;
  int type = 0;
  if (!read_reply_int(&p, &unum) || !read_reply_int(&p, &type)) return;
  news->kind = kind;
  news->unum = unum;
  news->type = type;
}

}  // namespace parser_text

#endif  // KOLVADO_PARSER_TEXT_CURSOR_H
