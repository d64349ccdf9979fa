// Tests of the practice server's wire helpers: numbers printed as the
// simulator prints them, and the escaped line form of replay files.
#include <gtest/gtest.h>

#include <string>

#include "practice_server/wire.h"

namespace practice {
namespace {

// Checks the text forms of numbers and messages in both directions. Numbers are printed into a
// fixed buffer, messages are escaped so that each fits on one line, and a replay line is such a
// message with an optional time and a tab before it. The round trips compare whole strings, zero
// bytes included.
TEST(FormatReal, PrintsAsTheSimulator) {
  struct Case {
    double value;
    const char* text;
  };
  // Six significant digits without trailing zeros, as %g prints: 123456789 becomes 1.23457e+08.
  // 0.0001 is still written plainly, smaller values take an exponent, and negative zero keeps its
  // sign.
  const Case cases[] = {
      {52.5, "52.5"},         {0.0, "0"},           {-0.0, "-0"},          {-12.0513, "-12.0513"},
      {0.812339, "0.812339"}, {-1.2e-09, "-1.2e-09"}, {5.30837e-38, "5.30837e-38"}, {-8.94245e-09, "-8.94245e-09"},
      {0.0001, "0.0001"},     {1.234e-05, "1.234e-05"}, {123456789.0, "1.23457e+08"}, {-0.052015812, "-0.0520158"},
      {100.0, "100"},         {3.0, "3"},
  };
  for (const Case& c : cases) {
    char out[32];
    const int n = format_real(out, sizeof out, c.value);
    EXPECT_STREQ(out, c.text) << c.value;
    EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
  }
}

TEST(FormatReal, CutsToTheBuffer) {
  char out[4];
  // Four bytes hold three characters and the closing zero. The result is the number of characters
  // written, not the full length as snprintf would return.
  EXPECT_EQ(format_real(out, sizeof out, -12.0513), 3);
  EXPECT_STREQ(out, "-12");
}

TEST(EscapeLine, SamplesAndEveryByteRoundTrip) {
  struct Case {
    std::string bytes;
    const char* line;
  };
  const Case cases[] = {
      {"(hear 0 referee kick_off_l)", "(hear 0 referee kick_off_l)"},
      {"a\\b", "a\\\\b"},
      {"\n\t\r", "\\n\\t\\r"},
      {std::string("x\0y", 3), "x\\0y"},
      {"\x01\x7f\xff", "\\x01\\x7f\\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escape_line(c.bytes.data(), c.bytes.size()), c.line);
    std::string back;
    std::string error;
    ASSERT_TRUE(unescape_line(c.line, std::string(c.line).size(), &back, &error)) << error;
    EXPECT_EQ(back, c.bytes);
  }
  // All 256 byte values in one string. The escaped form may hold no line break or zero byte, or a
  // message would no longer be one line of text.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string line = escape_line(all.data(), all.size());
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line.find('\0'), std::string::npos);
  std::string back;
  std::string error;
  ASSERT_TRUE(unescape_line(line.data(), line.size(), &back, &error));
  EXPECT_EQ(back, all);
}

TEST(EscapeLine, RefusesBadEscapes) {
  // An unknown letter, a hex escape with one digit, one with a wrong digit, and a backslash with
  // nothing after it.
  const char* const bad[] = {"\\q", "ab\\x4", "ab\\xg1", "ends\\"};
  for (const char* text : bad) {
    std::string out;
    std::string error;
    EXPECT_FALSE(unescape_line(text, std::string(text).size(), &out, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ReplayLine, TimestampIsOptional) {
  struct Case {
    const char* line;
    bool has_time;
    long long time;
    const char* message;
  };
  // Only digits followed by a tab are taken as a time, so "12a" stays part of the message. A
  // carriage return at the end is dropped, while escaped line breaks and tabs inside the message
  // are restored.
  const Case cases[] = {
      {"1843\t(see_global 0 ((b) 0 0 0 0))", true, 1843, "(see_global 0 ((b) 0 0 0 0))"},
      {"(think)", false, 0, "(think)"},
      {"(think)\r", false, 0, "(think)"},
      {"0\t(say (define \\n\\t(definer \"A\" (pt 1 2))))", true, 0, "(say (define \n\t(definer \"A\" (pt 1 2))))"},
      {"12a\t(x)", false, 0, "12a\t(x)"},
  };
  for (const Case& c : cases) {
    Replay_Line out;
    std::string error;
    ASSERT_TRUE(parse_replay_line(c.line, &out, &error)) << c.line;
    EXPECT_EQ(out.has_time, c.has_time) << c.line;
    EXPECT_EQ(out.time_us, c.time) << c.line;
    EXPECT_EQ(out.message, c.message) << c.line;
  }
  const std::string made = format_replay_line(77, "(a\nb)", 5);
  EXPECT_EQ(made, "77\t(a\\nb)\n");
  Replay_Line back;
  std::string error;
  // format_replay_line ends its line with a line break, which is cut off here because the parser
  // is given a line without it.
  ASSERT_TRUE(parse_replay_line(made.substr(0, made.size() - 1), &back, &error));
  EXPECT_EQ(back.message, "(a\nb)");
}

}  // namespace
}  // namespace practice
