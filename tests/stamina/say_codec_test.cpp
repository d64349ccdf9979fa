/*
 * Checks how a player's condition is told in say messages, from single characters up to whole
 * texts. Each value from 0 to 73 is one character; an item is a header followed by its value
 * characters, and the header fixes the length. The decoder has to step over items by that length,
 * so one wrong length would shift all that follows it. The tests share no state and can run in any
 * order.
 */
#include "stamina/say_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using stamina::decode_say;
using stamina::Said_Condition;

Said_Condition decode(const std::string& text) { return decode_say(text.data(), text.size()); }

TEST(SayCodec, EveryValueHasOneCharacterAndBack) {
  std::string seen;
  for (int v = 0; v < stamina::kSayAlphabetSize; ++v) {
    const char c = stamina::say_value_char(v);
    ASSERT_NE(c, '\0') << v;
    EXPECT_EQ(stamina::say_char_value(c), v);
    EXPECT_EQ(seen.find(c), std::string::npos) << "twice: " << c;
    seen += c;
  }
  EXPECT_EQ(stamina::say_value_char(-1), '\0');
  EXPECT_EQ(stamina::say_value_char(74), '\0');
  // A string built from a literal stops at its first zero byte, so that byte has its own check
  // below.
  for (char c : std::string("\"~!@#$%^&=[]{}|\\;:,'`\t\n")) EXPECT_EQ(stamina::say_char_value(c), -1) << c;
  EXPECT_EQ(stamina::say_char_value('\0'), -1);
  // Where char is signed this byte is negative, so a lookup indexed by the plain char would miss
  // its table.
  EXPECT_EQ(stamina::say_char_value(static_cast<char>(0xe9)), -1);
}

TEST(SayCodec, ItemsFoundWhereverThePackingPutsThem) {
  struct Case {
    const char* text;
    int stamina, recovery, capacity;
    // False when the text ends in the middle of an item or at an unknown header; values read
    // before that point are kept.
    bool whole;
  };
  const Case cases[] = {
      {"", -1, -1, -1, true},
      {"s9", 73, -1, -1, true},
      {"sa", 0, -1, -1, true},
      {"sA", 26, -1, -1, true},
      {"s ", 52, -1, -1, true},
      {"PajQs9", 73, -1, -1, true},        // after a one-player item, as heard in a match
      {"QvqHSdRs8", 72, -1, -1, true},     // after a two-player item
      {"Pssss9", 73, -1, -1, true},        // the letters inside an item are no headers
      {"BsssssssssrZ", -1, 51, -1, true},  // an 's' only inside a ball-and-player item
      {"s5r9c0", 69, 73, 64, true},
      {"wwws_", 63, -1, -1, true},
      {"bs0123D123s1", 65, -1, -1, true},
      {"s9s0", 64, -1, -1, true},          // the last one counts
      {"Zs9", -1, -1, -1, false},          // unknown header: nothing after it is read
      {"s9Pa", 73, -1, -1, false},         // a cut item after a whole one
      {"s", -1, -1, -1, false},
      {"s\"", -1, -1, -1, true},           // a character outside the alphabet
      {"sar", 0, -1, -1, false},
  };
  for (const Case& c : cases) {
    const Said_Condition said = decode(c.text);
    EXPECT_EQ(said.stamina, c.stamina) << c.text;
    EXPECT_EQ(said.recovery, c.recovery) << c.text;
    EXPECT_EQ(said.capacity, c.capacity) << c.text;
    EXPECT_EQ(said.whole, c.whole) << c.text;
  }
  EXPECT_FALSE(decode_say(nullptr, 5).any());
}

TEST(SayCodec, EveryItemLengthOfTheLibrary) {
  const std::string headers = "bpigeodwFhsrcDGPQRSTOB";
  const int lengths[] = {6, 10, 3, 5, 8, 2, 2, 1, 2, 4, 2, 2, 2, 4, 10, 4, 7, 10, 5, 5, 5, 10};
  // Headers and lengths pair by position, so a new header needs its length at the same index.
  for (std::size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(stamina::say_item_length(headers[i]), lengths[i]) << headers[i];
  for (char c : std::string("aAzZ09 ()")) EXPECT_EQ(stamina::say_item_length(c), 0) << c;
}

TEST(SayCodec, RangeOfAStepIsItsRounding) {
  const stamina::Said_Range top = stamina::said_range(73, 0, 8000);
  // One step is 8000 / 73, about 109.6, and rounding reaches half a step either way: 73 means
  // about 7945.2 up to 8000, cut off at the maximum.
  EXPECT_NEAR(top.lower, 8000 - 8000.0 / 146, 1e-6);
  EXPECT_DOUBLE_EQ(top.upper, 8000);
  const stamina::Said_Range zero = stamina::said_range(0, 0.5, 1.0);
  EXPECT_DOUBLE_EQ(zero.lower, 0.5);
  EXPECT_NEAR(zero.upper, 0.5 + 0.25 / 73, 1e-9);
  const stamina::Said_Range mid = stamina::said_range(40, 0, 8000);
  EXPECT_NEAR(mid.upper - mid.lower, 8000.0 / 73, 1e-9);
}

TEST(SayCodec, AnyBytesAreSafe) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(28);
  std::vector<char> text;
  for (int n = 0; n < 20000; ++n) {
    text.resize(random() % 40);
    // About a third of the bytes come from headers and values, so that real items turn up among
    // the noise.
    for (char& c : text) c = static_cast<char>(random() % 3 == 0 ? "sr c9P"[random() % 6] : random() % 256);
    // Only the bytes given are read: a copy exactly as long, no terminator.
    std::vector<char> exact(text.begin(), text.end());
    const Said_Condition said = decode_say(exact.data(), exact.size());
    for (int v : {said.stamina, said.recovery, said.capacity}) {
      EXPECT_GE(v, -1);
      EXPECT_LE(v, 73);
    }
  }
}

}  // namespace
