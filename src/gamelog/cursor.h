// The game log reader's cursor over one line: blanks, numbers (with their
// digits kept), hex, words and the closing parenthesis of an item.
#ifndef KOLVADO_GAMELOG_CURSOR_H
#define KOLVADO_GAMELOG_CURSOR_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "gamelog/reader.h"

namespace gamelog {
namespace cursor {

// ---- Cursor helpers. Every line ends with a zero byte (its line end is
// ---- overwritten), which no digit, blank or parenthesis test accepts: the
// ---- scans stop there at the latest, and none moves past it.

struct Cursor {
  const char* p;
  const char* end;  // the line's zero byte
  bool at_end() const { return p >= end; }
  char peek() const { return p < end ? *p : '\0'; }
};

// The server puts one blank between tokens: that case first.
inline void skip_blanks(Cursor& c) {
  if (*c.p == ' ') ++c.p;
  while (__builtin_expect(*c.p == ' ' || *c.p == '\t', 0)) ++c.p;
}

inline bool expect(Cursor& c, char ch) {
  skip_blanks(c);
  if (c.p < c.end && *c.p == ch) {
    ++c.p;
    return true;
  }
  return false;
}

inline bool starts_with(const char* text, size_t length, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

inline unsigned digit(char ch) { return static_cast<unsigned>(static_cast<unsigned char>(ch)) - '0'; }

inline bool ends_token(char ch) { return ch == ' ' || ch == ')' || ch == '(' || ch == '\0' || ch == '\t'; }

const double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The rare forms: exponents ("1.2e-05") and long mantissas, by strtod on a
// bounded copy of the token.
__attribute__((noinline)) bool number_rest(Cursor& c, const char* start, double* value, Token* text) {
  char copy[64];
  const char* t = start;
  size_t n = 0;
  while (!ends_token(*t) && n < sizeof copy - 1) copy[n++] = *t++;
  copy[n] = '\0';
  char* stop = nullptr;
  const double v = std::strtod(copy, &stop);
  if (stop == copy || !ends_token(start[stop - copy])) return false;
  *value = v;
  const char* s = start + (stop - copy);
  if (text != nullptr) {
    text->text = start;
    text->length = static_cast<int>(s - start);
  }
  c.p = s;
  return true;
}

// A decimal number token ("-49.1945", "0", "-0", "1.2e-05"): its value and
// its text. The common form (sign, at most 18 digits, a point) is one exact
// division, correctly rounded.
inline bool number(Cursor& c, double* value, Token* text = nullptr) {
  skip_blanks(c);
  const char* const start = c.p;
  const char* s = start;
  const bool negative = *s == '-';
  if (negative || *s == '+') ++s;
  unsigned long long mantissa = 0;
  const char* const first = s;
  for (unsigned d; (d = digit(*s)) < 10; ++s) mantissa = mantissa * 10u + d;
  int digits = static_cast<int>(s - first);
  int fraction = 0;
  if (*s == '.') {
    const char* const point = ++s;
    for (unsigned d; (d = digit(*s)) < 10; ++s) mantissa = mantissa * 10u + d;
    fraction = static_cast<int>(s - point);
    digits += fraction;
  }
  if (digits == 0) return false;
  if (digits > 18 || *s == 'e' || *s == 'E') return number_rest(c, start, value, text);
  if (!ends_token(*s)) return false;
  const double v = static_cast<double>(mantissa) / kPowersOfTen[fraction];
  *value = negative ? -v : v;
  if (text != nullptr) {
    text->text = start;
    text->length = static_cast<int>(s - start);
  }
  c.p = s;
  return true;
}

// Leading digits after an optional sign; more than 9 digits saturate.
inline bool integer(Cursor& c, int* value) {
  skip_blanks(c);
  const char* s = c.p;
  const bool negative = *s == '-';
  if (negative || *s == '+') ++s;
  const char* const first = s;
  unsigned v = 0;
  for (unsigned d; (d = digit(*s)) < 10; ++s) v = v * 10u + d;  // wraps harmlessly beyond 9 digits
  const long digits = s - first;
  if (digits == 0) return false;
  const int magnitude = digits > 9 ? 2147483647 : static_cast<int>(v);
  *value = negative ? -magnitude : magnitude;
  c.p = s;
  return true;
}

// Digits and the decimal point: the body of a number token.
struct Number_Chars {
  bool is[256];
  constexpr Number_Chars() : is() {
    for (int ch = '0'; ch <= '9'; ++ch) is[ch] = true;
    is[static_cast<int>('.')] = true;
  }
};
constexpr Number_Chars kNumberChars;
inline bool number_char(char ch) { return kNumberChars.is[static_cast<unsigned char>(ch)]; }

// A number token's text, and its digits as a decimal when it has the plain
// form.
inline bool number_decimal(Cursor& c, Token* text, Decimal* decimal) {
  skip_blanks(c);
  const char* const start = c.p;
  const char* s = start;
  const bool negative = *s == '-';
  if (negative || *s == '+') ++s;
  const char* const first = s;
  unsigned long long mantissa = 0;
  for (unsigned d; (d = digit(*s)) < 10; ++s) mantissa = mantissa * 10u + d;
  const char* point = nullptr;
  if (*s == '.') {
    point = ++s;
    for (unsigned d; (d = digit(*s)) < 10; ++s) mantissa = mantissa * 10u + d;
  }
  if (s == first) return false;
  const long digits = (s - first) - (point != nullptr ? 1 : 0);
  bool plain = digits > 0 && digits <= 10 && mantissa <= (1ull << 24);
  if (*s == '.' || *s == 'e' || *s == 'E') {
    // A second point or an exponent: the general form.
    plain = false;
    while (number_char(*s)) ++s;
    if (*s == 'e' || *s == 'E') {
      ++s;
      if (*s == '-' || *s == '+') ++s;
      while (digit(*s) < 10) ++s;
    }
  }
  if (!ends_token(*s)) return false;
  text->text = start;
  text->length = static_cast<int>(s - start);
  decimal->mantissa = static_cast<unsigned>(mantissa);
  decimal->fraction = static_cast<unsigned char>(point != nullptr ? s - point : 0);
  decimal->negative = negative;
  decimal->exact = plain;
  c.p = s;
  return true;
}

// A number cut to its whole part as a conversion to int cuts it ("-0.5"
// is 0): the digits before the point; exponent forms go the long way.
__attribute__((always_inline)) inline bool whole_number(Cursor& c, int* value) {
  skip_blanks(c);
  const char* s = c.p;
  const bool negative = *s == '-';
  if (negative || *s == '+') ++s;
  const char* const first = s;
  unsigned v = 0;
  for (unsigned d; (d = digit(*s)) < 10; ++s) v = v * 10u + d;
  const long whole_digits = s - first;
  if (*s == '.')
    while (digit(*++s) < 10) {
    }
  if (*s == 'e' || *s == 'E' || whole_digits > 9 || (whole_digits == 0 && s - first <= 1)) {
    double d = 0;
    if (!number(c, &d)) return false;
    *value = d > 2e9 ? 2000000000 : d < -2e9 ? -2000000000 : static_cast<int>(d);
    return true;
  }
  if (!ends_token(*s)) return false;
  *value = negative ? -static_cast<int>(v) : static_cast<int>(v);
  c.p = s;
  return true;
}

// "0x1f" (or plain hex digits).
inline bool hex(Cursor& c, unsigned* value) {
  skip_blanks(c);
  const char* s = c.p;
  if (s + 1 < c.end && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
  unsigned v = 0;
  const char* const digits = s;
  for (; s < c.end; ++s) {
    const char ch = *s;
    unsigned d;
    if (ch >= '0' && ch <= '9')
      d = static_cast<unsigned>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      d = static_cast<unsigned>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      d = static_cast<unsigned>(ch - 'A' + 10);
    else
      break;
    v = (v << 4) | d;
  }
  if (s == digits) return false;
  *value = v;
  c.p = s;
  return true;
}

// A word up to a blank or a parenthesis, copied into out (cut at size).
inline bool word(Cursor& c, char* out, size_t size) {
  skip_blanks(c);
  size_t n = 0;
  const char* const start = c.p;
  while (c.p < c.end && *c.p != ' ' && *c.p != ')' && *c.p != '(') {
    if (n + 1 < size) out[n++] = *c.p;
    ++c.p;
  }
  out[n] = '\0';
  return c.p > start;
}

// The first ')' in [p, end), or null. The lists it looks through are a few
// bytes long: an inline 16-byte compare finds most in one step, where a
// call of memchr costs more than the search. The loads stay inside the
// buffer's slack.
inline const char* find_close(const char* p, const char* end) {
#ifdef __SSE2__
  const __m128i close = _mm_set1_epi8(')');
  for (; p < end; p += 16) {
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), close)));
    if (mask != 0) {
      const char* const found = p + __builtin_ctz(mask);
      return found < end ? found : nullptr;  // bytes after the line's end are no part of it
    }
  }
  return nullptr;
#else
  return static_cast<const char*>(std::memchr(p, ')', static_cast<size_t>(end - p)));
#endif
}

}  // namespace cursor
}  // namespace gamelog

#endif
