// The init reply, the eye and check-ball acknowledgements, the say reply, the
// positional parameter readers and the tokenizer.
#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"

namespace {

// In the rows with a side letter the side before is the opposite of the one expected, so a reply
// that is ignored fails the test.
TEST_F(ParserTest, InitReplySideLetter) {
  const struct {
    const char* text;
    Team_Side before;
    Team_Side side;
  } cases[] = {
      {"(init l ok)", side_right, side_left},
      {"(init r ok)", side_left, side_right},
      // The trainer's reply names no side: the side stays.
      {"(init ok)", side_left, side_left},
      {"(init ok)", side_right, side_right},
      {"(init", side_left, side_left},     // not an init reply: no side taken from it
      {"(initial l ok)", side_right, side_right},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    info->side = c.before;
    parse(c.text);
    EXPECT_EQ(c.side, info->side);
    EXPECT_EQ(kMessageOther, info->message_kind);
  }
}

TEST_F(ParserTest, EyeAcknowledgementFollowsTheWord) {
  // In order: the status must come back on after an off.
  const struct {
    const char* text;
    // The status after the reply. When the reply is not taken, this is the status of the step
    // before.
    Eye_Status status;
  } steps[] = {
      {"(ok eye off)", eye_off}, {"(ok eye on)", eye_on},   {"(ok eye off)", eye_off}, {"(ok eye onward)", eye_off},
      {"(ok eye)", eye_off},     {"(ok eye", eye_off},      {"(ok eye on)", eye_on},   {"(ok eye of)", eye_on},
      {"(ok eye offx)", eye_on}, {"(ok eXe off)", eye_on},  // sixth character not 'y': no eye reply
  };
  // The state is not reset between steps. The word must match whole: "onward" after an off leaves
  // it off, and "of" or "offx" after an on leaves it on.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    parse(s.text);
    EXPECT_EQ(s.status, info->eye_status);
  }
}

TEST_F(ParserTest, CheckBallReplyTimeAndClass) {
  const struct {
    const char* text;
    int time;
    // 0 for in_field, 1 for out_of_field, 2 for goal_r and 3 for goal_l.
    int result;
  } steps[] = {
      {"(ok check_ball 310 in_field)", 310, 0},
      {"(ok check_ball 311 out_of_field)", 311, 1},
      {"(ok check_ball 312 goal_r)", 312, 2},
      {"(ok check_ball 313 goal_l)", 313, 3},
      {"(ok check_ball 314 in_the_stands)", 314, 3},  // unknown word: class kept
      {"(ok check_ball 315 in_field)", 315, 0},
      {"(ok check_ball 316)", 316, 0},
      {"(ok check_ball 99999999999 goal_l)", 2147483647, 3},
      // Other replies with the same fifth character leave the record: the
      // trainer's "(ok change_mode)" and "(ok change_player_type ...)".
      {"(ok cXXXX_XXXX 7 goal_r)", 2147483647, 3},
      {"(ok change_mode)", 2147483647, 3},
      {"(ok change_player_type Kolvado 3 5)", 2147483647, 3},
      {"(ok c", 2147483647, 3},
      {"(ok check_ball 17 goal_r)", 17, 2},
  };
  // The steps share one record, so each expected value may come from an earlier step. Time and
  // class are stored apart: 314 is taken with an unknown word while the class stays 3, and 316
  // without a word keeps 0. A time too large for an int becomes 2147483647. The last step shows
  // that a smaller time still replaces a larger one.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    parse(s.text);
    EXPECT_EQ(s.time, info->check_ball_time);
    EXPECT_EQ(s.result, info->check_ball_result);
    EXPECT_EQ(kMessageOther, info->message_kind);
  }
}

TEST_F(ParserTest, SayAcknowledgementChangesNothing) {
  // Fills the state first, so that a reply that cleared or wrote something would show in the
  // bytes.
  parse(recorded_view());
  // The reply itself sets this kind. Setting it beforehand keeps it from being the one difference
  // in the byte comparison.
  info->message_kind = kMessageOther;
  const std::vector<unsigned char> before = bytes_of(*info);
  const int cycle_before = cycle;
  parse("(ok say)");
  EXPECT_TRUE(before == bytes_of(*info));
  EXPECT_EQ(cycle_before, cycle);
}

TEST_F(ParserTest, PlayerTypeFillWritesOnlyKnownIds) {
  parser.player_type_fill("(player_type 6 1.1 45.5 0.41 5.5 0.007 0.3 0.7 -1.5e-05 100 1 0.006)");
  // The eleven numbers after the id, in the order they are stored. They are compared exactly, so
  // each must be read as the nearest float.
  const float expected[11] = {1.1f, 45.5f, 0.41f, 5.5f, 0.007f, 0.3f, 0.7f, -1.5e-05f, 100.0f, 1.0f, 0.006f};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(expected[i], config->player_type_params[6][i]) << i;
  parser.player_type_fill("(player_type 0 2 3)");
  EXPECT_EQ(2.0f, config->player_type_params[0][0]);
  EXPECT_EQ(3.0f, config->player_type_params[0][1]);
  EXPECT_EQ(0.0f, config->player_type_params[0][2]);  // missing numbers read as 0

  // Ids 0 and 6 are stored above, so 7 and -1 lie just outside the range. The long ids do not fit
  // an int and must be refused too, not wrapped into a valid id.
  for (const char* text : {"(player_type 7 9 9 9 9 9 9 9 9 9 9 9)", "(player_type -1 9 9 9 9 9 9 9 9 9 9 9)",
                           "(player_type 99999999999 9 9)", "(player_type -99999999999 9 9)"}) {
    SCOPED_TRACE(text);
    // The whole TConfig is compared, so a number written beside the table into another field is
    // found as well.
    const std::vector<unsigned char> before = bytes_of(*config);
    parser.player_type_fill(text);
    EXPECT_TRUE(before == bytes_of(*config));
  }
}

// The reply holds bare numbers without names, so position alone decides the field. The values all
// differ, which makes two swapped fields show up: three integers come first, then sixteen
// fractions.
TEST_F(ParserTest, PlayerParamFillPositionalOrder) {
  parser.player_param_fill(
      "(player_param 18 3 4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.1 1.2 1.3 1.4 1.5 1.6 1.7)");
  EXPECT_EQ(18, config->player_types);
  EXPECT_EQ(3, config->subs_max);
  EXPECT_EQ(4, config->pt_max);
  EXPECT_EQ(0.1f, config->player_speed_max_delta_min);
  EXPECT_EQ(0.2f, config->player_speed_max_delta_max);
  EXPECT_EQ(0.3f, config->stamina_inc_max_delta_factor);
  EXPECT_EQ(0.4f, config->player_decay_delta_min);
  EXPECT_EQ(0.5f, config->player_decay_delta_max);
  EXPECT_EQ(0.6f, config->inertia_moment_delta_factor);
  EXPECT_EQ(0.7f, config->dash_power_rate_delta_min);
  EXPECT_EQ(0.8f, config->dash_power_rate_delta_max);
  EXPECT_EQ(0.9f, config->player_size_delta_factor);
  EXPECT_EQ(1.1f, config->kickable_margin_delta_min);
  EXPECT_EQ(1.2f, config->kickable_margin_delta_max);
  EXPECT_EQ(1.3f, config->kick_rand_delta_factor);
  EXPECT_EQ(1.4f, config->extra_stamina_delta_min);
  EXPECT_EQ(1.5f, config->extra_stamina_delta_max);
  EXPECT_EQ(1.6f, config->effort_max_delta_factor);  // the maximum comes first
  EXPECT_EQ(1.7f, config->effort_min_delta_factor);
}

TEST(Tokenizer, CursorStopsAtTheDelimiterOrEnd) {
  const struct {
    const char* text;
    // When true, the cursor also steps over the one delimiter that ended the number; when false,
    // it stays on it.
    bool skip;
    // Values beyond the range of int stop at its limits. The lowest one is written as -2147483647
    // - 1 because 2147483648 alone is no int.
    int value;
    const char* rest;
  } cases[] = {
      {"1371 ((g r)", true, 1371, "((g r)"}, {"1371 ((g r)", false, 1371, " ((g r)"},
      {"7) x", true, 7, " x"},               {"12abc 5", true, 12, "5"},
      {"-4", true, -4, ""},                  {"+4 ", true, 4, ""},
      {"abc", true, 0, ""},                  {" 9", true, 0, "9"},
      {"", true, 0, ""},                     {"2147483647 ", true, 2147483647, ""},
      {"2147483648 ", true, 2147483647, ""}, {"-2147483648 ", true, -2147483647 - 1, ""},
      {"-2147483649 ", true, -2147483647 - 1, ""},
      {"99999999999999999999999999999999", true, 2147483647, ""},
  };
  // The cursor moves to the end of the token even when the digits end sooner: "12abc 5" gives 12
  // and leaves "5". A leading space is itself the delimiter, so " 9" gives 0 and leaves "9". At
  // the end of the text there is nothing to skip, and the cursor must stay on the zero byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const char* cursor = c.text;
    EXPECT_EQ(c.value, TCoach_Parser::get_integer(&cursor, c.skip));
    EXPECT_STREQ(c.rest, cursor);
  }
  const char* cursor = "\"Kolvado\" 1 goalie)";
  char name[kMessageSize];
  // The string ends at the space, which is left for the next reader, and the quotes are still part
  // of it.
  TCoach_Parser::get_string(&cursor, name);
  EXPECT_STREQ("\"Kolvado\"", name);
  EXPECT_STREQ(" 1 goalie)", cursor);
  // Works in place by dropping the first and the last character.
  TCoach_Parser::normalize_team_name(name);
  EXPECT_STREQ("Kolvado", name);
  // With fewer than two characters there is no pair to drop, and the result must be empty. The
  // texts are copied into name because the function writes to its argument.
  for (const char* shortText : {"\"", ""}) {
    std::snprintf(name, sizeof name, "%s", shortText);
    TCoach_Parser::normalize_team_name(name);
    EXPECT_STREQ("", name);
  }
  // The two characters need not be quotes: "ab" also becomes empty.
  std::snprintf(name, sizeof name, "ab");
  TCoach_Parser::normalize_team_name(name);
  EXPECT_STREQ("", name);
}

}  // namespace
