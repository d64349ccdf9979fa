// The float reader against strtof: every number of the server's format must
// read to the same float, bit for bit; non-decimal tokens read as 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "parser/parser.h"

namespace {

std::uint32_t bits(float value) {
  std::uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// The parser's reading of one token (followed by a delimiter, as in a view).
float parsed(const std::string& token, std::string* rest = nullptr, const std::string& tail = ") next") {
  const std::string text = token + tail;
  const char* cursor = text.c_str();
  const float value = TCoach_Parser::get_float(&cursor, true);
  if (rest != nullptr) *rest = cursor;
  return value;
}

// What follows the token: nothing (the text ends right after it, so the
// fraction is read byte by byte), a short and a long rest of a view (the
// fraction read as one word when 8 bytes are left), and bytes above '9'.
const char* const kTails[] = {"", ") next", ")                ", "\xC0\xFF) ((p \"Kolvado\" 1)"};

// The number must read exactly as strtof reads the token, whatever follows.
::testing::AssertionResult same_as_strtof(const std::string& token) {
  const float expected = std::strtof(token.c_str(), nullptr);
  for (const char* tail : kTails) {
    const float got = parsed(token, nullptr, tail);
    if (bits(expected) == bits(got)) continue;
    char message[200];
    std::snprintf(message, sizeof message, "\"%s\" before \"%s\": strtof %.9g (0x%08x), parser %.9g (0x%08x)",
                  token.c_str(), tail, static_cast<double>(expected), bits(expected), static_cast<double>(got),
                  bits(got));
    return ::testing::AssertionFailure() << message;
  }
  return ::testing::AssertionSuccess();
}

TEST(FloatReader, DecimalFormsReadAsStrtof) {
  const char* const tokens[] = {
      // As the server prints them.
      "0", "-0", "52.5", "-52.5", "-12.0513", "0.812339", "-0.0520158", "91", "-180", "-8.94245e-09", "5.30837e-38",
      "1.47288e-08", "-8.5796e-36", "3.39814e-38", "1.17549e-38", "1e-45", "1.4e-45", "3.40282e+38", "1e+06",
      "123457", "1.23457e+06",
      // Other decimal forms: signs, bare points, incomplete exponents.
      "+5", ".5", "-.25", "5.", "-5.e1", "1e", "1e+", "1e-", "1E3", "2.5E-3", "0.000001", "0.0000001",
      "16777216", "16777217", "16777215.5", "9007199254740993", "0.1", "0.3", "1e10", "1e11", "1e22", "1e23",
      "1e-22", "1e-23", "4.7019774e-38", "3.4028235e38", "3.4028236e38", "1e39", "-1e39", "1e-50", "0e99999",
      "-0e-99999", "1e99999", "1e-99999", "12345678901234567890", "0.00000000000000000000000123",
      "00000000000000000000001", "1.00000000000000000000000000001", "7.038531e-26", "2.2250738585072014e-308",
      "8388608.5", "8388609.5", "33554431", "0.5e-44", "1.5e-45", "12abc", "1.5.5", "1e5e5", "-1-1",
      // Fractions of 0 to 9 digits, followed by every kind of byte.
      "7.", "7.1", "7.12", "7.123", "7.1234", "7.12345", "7.123456", "7.1234567", "7.12345678", "7.123456789",
      "-0.0520158", "0.00000001", "1.9999999", "1.99999999", "3.0000000", "3.00000000", "9.9999999e-5",
      "1.25/", "1.25:", "1.25\x7f", "1.25\x80", "1.25\xb9", "1.25\xba", "1.25\xff", "1.2.3.4.5.6.7.8"};
  for (const char* token : tokens) EXPECT_TRUE(same_as_strtof(token));
}

TEST(FloatReader, NonDecimalTokensReadAsZero) {
  // strtof would read some of these (hexadecimal, infinity, not-a-number);
  // the server prints none of them, and the parser takes decimals only.
  const char* const tokens[] = {"", "-", "+", ".", "-.", "e5", "inf", "-inf", "nan", "0x1p3", "-0x10", "abc",
                                "(p", "\"Opponent\"", " 5"};
  for (const char* token : tokens) {
    SCOPED_TRACE(token);
    std::string rest;
    const float value = parsed(token, &rest);
    EXPECT_EQ(0u, bits(value) & 0x7FFFFFFFu);
    EXPECT_TRUE(rest == " next" || rest == "5) next") << rest;
  }
}

TEST(FloatReader, WholeTokenIsPassedOver) {
  std::string rest;
  EXPECT_EQ(12.0f, parsed("12abc", &rest));
  EXPECT_EQ(" next", rest);
  EXPECT_EQ(1.0f, parsed("1e5e5x", &rest) / 1e5f);
  EXPECT_EQ(" next", rest);
}

// Numbers of the server's format (%g: up to 6 significant digits, tiny and
// huge values in exponent form) and longer ones, over the whole float range.
TEST(FloatReader, SweepMatchesStrtofBitForBit) {
  std::mt19937_64 random(20240521);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exponent(-46, 39);
  std::uniform_int_distribution<int> precision(1, 9);
  char token[64];
  for (int i = 0; i < 400000; ++i) {
    const double magnitude = (1.0 + 9.0 * unit(random)) * std::pow(10.0, exponent(random));
    const double value = (i & 1) ? -magnitude : magnitude;
    switch (i % 5) {
      case 0:  // what the server prints: %g of a float
        if (std::isinf(static_cast<float>(value))) continue;
        std::snprintf(token, sizeof token, "%g", static_cast<double>(static_cast<float>(value)));
        break;
      case 1:
        std::snprintf(token, sizeof token, "%.*g", precision(random), value);
        break;
      case 2:  // field-sized values with fixed decimals
        std::snprintf(token, sizeof token, "%.*f", precision(random) % 7, (unit(random) * 2.0 - 1.0) * 60.0);
        break;
      case 3:  // exponent form with 6 digits, as tiny velocities come
        std::snprintf(token, sizeof token, "%.5e", value);
        break;
      default:  // random digit strings with a point somewhere
      {
        const int length = 1 + static_cast<int>(unit(random) * 12);
        const int point = static_cast<int>(unit(random) * (length + 1));
        int at = 0;
        if (i & 2) token[at++] = '-';
        for (int d = 0; d < length; ++d) {
          if (d == point) token[at++] = '.';
          token[at++] = static_cast<char>('0' + static_cast<int>(unit(random) * 10));
        }
        token[at] = '\0';
        break;
      }
    }
    ASSERT_TRUE(same_as_strtof(token));
  }
}

// Decimals that lie close to the halfway point between two floats: the ones
// a double step followed by narrowing could round the wrong way.
TEST(FloatReader, NearHalfwayDecimalsMatchStrtof) {
  std::mt19937 random(7);
  char token[80];
  for (int i = 0; i < 20000; ++i) {
    const float low = std::ldexp(1.0f + static_cast<float>(random() % 8388608) / 8388608.0f,
                                 static_cast<int>(random() % 160) - 80);
    const double halfway = (static_cast<double>(low) + static_cast<double>(std::nextafter(low, 2.0f * low))) / 2.0;
    for (int digits = 6; digits <= 17; ++digits) {
      std::snprintf(token, sizeof token, "%.*e", digits, halfway);
      ASSERT_TRUE(same_as_strtof(token));
    }
  }
}

}  // namespace
