// Whatever arrives from the network: texts of the full 8192 bytes, texts cut
// anywhere, zero bytes inside, huge numbers and garbage. The parser must
// stay inside the text and the fields (run these under the sanitizers).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>

#include "parser_fixture.h"

namespace {

const size_t kFull = kMessageSize;  // characters of the longest text

std::string padded(std::string head, char fill, const std::string& tail = "") {
  head.append(kFull - head.size() - tail.size(), fill);
  return head + tail;
}

TEST_F(ParserTest, FullSizeTextsStayInBounds) {
  const std::string texts[] = {
      padded("(see_global 1 ((p \"", 'A'),
      padded("(see_global 1 ((p \"", 'A', "\" 3) 1 2 3 4 5 6)"),
      padded("(see_global 2 ", ' ', "((b"),
      padded("(see_global 2 ", ' ', "((p"),
      padded("(see_global 2 ", ' ', "((p \"Kolvado\" 3 goalie"),
      padded("(see_global 3 ((b) ", '7'),
      padded("(see_global 3 ((b) 1.", '5'),
      padded("(see_global 3 ((b) 1e", '9'),
      padded("(see_global 4 ", '('),
      padded("(ok look 5 ", 'p'),
      padded("(hear 1 referee ", 'x'),
      padded("(hear 1 ", '-'),
      padded("(ok check_ball ", '9'),
      padded("(ok eye ", 'o'),
      padded("(error ", 'e'),
      padded("(see_global ", '9'),
      std::string(kFull, '('),
      std::string(kFull, ')'),
      std::string(kFull, ' '),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 24));
    testing::internal::CaptureStderr();
    parse(text);
    testing::internal::GetCapturedStderr();
  }
  // A name as long as the text allows lands whole in its 8192-byte fields.
  parse(texts[1]);
  const size_t name_length = kFull - std::string("(see_global 1 ((p \"\" 3) 1 2 3 4 5 6)").size();
  EXPECT_EQ(name_length, std::strlen(info->opponents[3].team));
  EXPECT_EQ(name_length, std::strlen(info->their_team_name));
  EXPECT_EQ(TPoint(1, 2), info->opponents[3].pos);
  parse(texts[10]);
  EXPECT_EQ(kFull - std::string("(hear 1 referee ").size(), std::strlen(info->hear_message));
}

TEST_F(ParserTest, ViewCutAnywhereStaysInBounds) {
  const std::string view = recorded_view();
  for (size_t length = 0; length <= view.size(); ++length) {
    parse(view.substr(0, length));
    if (length > 17) {
      EXPECT_EQ(1371, cycle) << length;
    }
  }
  EXPECT_EQ(11, seen(info->teammates));
  EXPECT_EQ(11, seen(info->opponents));
}

TEST_F(ParserTest, TextEndsAtTheFirstZeroByte) {
  std::string view = recorded_view();
  const size_t cut = view.find("((p \"Opponent\" 1)");
  view[cut] = '\0';
  // The parser gets the datagram's buffer: bytes after the zero are there but
  // are not part of the text.
  std::unique_ptr<char[]> buffer = exact_copy(view);
  parser.parse_message(buffer.get());
  EXPECT_EQ(11, seen(info->teammates));
  EXPECT_EQ(0, seen(info->opponents));
  EXPECT_STREQ("", info->their_team_name);
}

TEST_F(ParserTest, HugeNumbers) {
  parse("(see_global 99999999999 ((b) 1e99999 -1e99999 1e-99999 "
        "123456789012345678901234567890123456789012345678901234567890) "
        "((p \"Kolvado\" 99999999999) 1 2 3 4 5 6) ((p \"Kolvado\" -99999999999) 1 2 3 4 5 6) "
        "((p \"Kolvado\" 4294967299) 1 2 3 4 5 6) ((p \"Kolvado\" 12) 1 2 3 4 5 6) "
        "((p \"Kolvado\" 0) 1 2 3 4 5 6))");
  EXPECT_EQ(INT_MAX, cycle);
  EXPECT_EQ(0, seen(info->teammates));
  EXPECT_TRUE(std::isinf(info->ball.pos.x) && info->ball.pos.x > 0);
  EXPECT_TRUE(std::isinf(info->ball.pos.y) && info->ball.pos.y < 0);
  EXPECT_EQ(0.0f, info->ball.vel.x);
  EXPECT_TRUE(std::isinf(info->ball.vel.y));
  parse("(see_global -99999999999)");
  EXPECT_EQ(INT_MIN, cycle);
  parse("(hear 99999999999 -1e400 x)");
  EXPECT_EQ(INT_MAX, info->hear_time);
}

// A bounded garbage run on exact-size buffers: random bytes, and real
// messages with bytes flipped. The fuzz target goes much further.
TEST_F(ParserTest, GarbageStaysInBounds) {
  const std::string seeds[] = {recorded_view(), "(hear 5 (p \"Opponent\" 6) \"R*n?46h(9O\")",
                               "(ok check_ball 310 in_field)", "(init l ok)", "(ok eye on)",
                               "(hear 1180 referee goal_l_1)", "(ok look 12 ((b) 1 2 0 0))"};
  std::mt19937 random(1234);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3000; ++i) {
    std::string text = seeds[static_cast<size_t>(i) % (sizeof seeds / sizeof seeds[0])];
    if (i % 3 == 0) {
      text.assign(random() % 300, ' ');
      for (char& c : text) c = static_cast<char>(random() % 256);
    } else {
      for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips)
        text[random() % text.size()] = "()\" 0-.e_pbgo\x01"[random() % 14];
    }
    parser.parse_message(exact_copy(text).get());
    for (const World_Player_Info* team : {info->teammates, info->opponents})
      for (int unum = 1; unum <= 11; ++unum)
        if (team[unum].seen) {
          ASSERT_EQ(unum, team[unum].unum);
        }
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
