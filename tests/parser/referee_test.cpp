// Referee words heard from the server: play modes, events and the score on
// either side of the field; hear messages from the referee, self and players.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "parser_fixture.h"

namespace {

// Names the side whose goal word is heard, not who gains by it: whether left_goal counts for us
// depends on the side the test is playing.
enum Goal { no_goal, left_goal, right_goal };

// One row of the table: a word and the state expected after it is heard on a fresh state. The mode
// is other_mode for words that bring an event, and the event is no_event for words that set a mode
// of their own.
struct Referee_Case {
  const char* word;
  Play_Mode mode;
  Referee_Event event;
  Goal goal;
};

// Every word the referee table knows, plus goal words as the server sends
// them (with the side's new score after them).
const Referee_Case kKnownWords[] = {
    {"before_kick_off", before_kick_off, no_event, no_goal},
    {"corner_kick_l", corner_kick_l, no_event, no_goal},
    {"corner_kick_r", corner_kick_r, no_event, no_goal},
    {"free_kick_l", free_kick_l, no_event, no_goal},
    {"free_kick_r", free_kick_r, no_event, no_goal},
    {"goal_kick_l", goal_kick_l, no_event, no_goal},
    {"goal_kick_r", goal_kick_r, no_event, no_goal},
    {"kick_in_l", kick_in_l, no_event, no_goal},
    {"kick_in_r", kick_in_r, no_event, no_goal},
    {"kick_off_l", kick_off_l, no_event, no_goal},
    {"kick_off_r", kick_off_r, no_event, no_goal},
    {"play_on", play_on, no_event, no_goal},
    {"time_over", time_over, no_event, no_goal},
    {"foul_l", other_mode, foul_l, no_goal},
    {"foul_r", other_mode, foul_r, no_goal},
    {"offside_l", other_mode, offside_l, no_goal},
    {"offside_r", other_mode, offside_r, no_goal},
    {"goalie_catch_ball_l", other_mode, goalie_catch_ball_l, no_goal},
    {"goalie_catch_ball_r", other_mode, goalie_catch_ball_r, no_goal},
    {"goal_l", other_mode, goal_l, left_goal},
    {"goal_r", other_mode, goal_r, right_goal},
    {"half_time", other_mode, half_time, no_goal},
    {"time_up", other_mode, time_up, no_goal},
    {"time_up_without_a_team", other_mode, time_up_without_a_team, no_goal},
    {"goal_l_1", other_mode, goal_l, left_goal},
    {"goal_r_12", other_mode, goal_r, right_goal},
};

// Each test calls reset before its first word: the fixture alone starts with cycle -1 and sets
// neither a side nor an earlier event.
class RefereeTest : public ParserTest {
 protected:
  // A fresh state playing on side, with a known event before the word.
  void reset(Team_Side side) {
    info.reset(new TInfo);
    // The parser was given the address of the old TInfo, which the line above has just freed, so
    // it must be built again before the next parse. The settings and the cycle stay the same
    // objects.
    parser = TCoach_Parser(config.get(), info.get(), &cycle);
    info->side = side;
    // The mode and the two events differ from what a fresh state would show, so a test can tell a
    // value that was kept from one that was cleared. The two events also differ from each other,
    // so a shift from referee_event to prev_referee_event is visible.
    info->play_mode = kick_in_r;
    info->referee_event = offside_r;
    info->prev_referee_event = foul_l;
    cycle = 1180;
  }
  // The time in the text is the current cycle, so after reset the word goal_l_1 is sent as "(hear
  // 1180 referee goal_l_1)".
  void hear_referee(const std::string& word) { parse("(hear " + std::to_string(cycle) + " referee " + word + ")"); }
};

TEST_F(RefereeTest, EveryKnownWordOnBothSides) {
  for (Team_Side side : {side_left, side_right}) {
    for (const Referee_Case& c : kKnownWords) {
      SCOPED_TRACE(std::string(c.word) + (side == side_left ? " playing left" : " playing right"));
      // Reset for each row, since scores and the previous event would otherwise carry over from
      // the word before.
      reset(side);
      hear_referee(c.word);
      EXPECT_EQ(c.mode, info->play_mode);
      EXPECT_EQ(c.event, info->referee_event);
      EXPECT_EQ(offside_r, info->prev_referee_event);
      const bool goal = c.goal != no_goal;
      // Turns left and right into ours and theirs: goal_l is our goal when playing left and theirs
      // when playing right.
      const bool ours = (c.goal == left_goal && side == side_left) || (c.goal == right_goal && side == side_right);
      // A goal word adds one, and the number after it is not taken as the score: goal_r_12 on a
      // fresh state gives 1, not 12.
      EXPECT_EQ(goal && ours ? 1 : 0, info->our_score);
      EXPECT_EQ(goal && !ours ? 1 : 0, info->their_score);
      EXPECT_EQ(goal && ours ? 1180 : 0, info->our_last_goal_cycle);
    }
  }
}

// Holds for the classic statistics mode that the fixture sets; in the exact mode foul_charge_l,
// for one, does change the mode and the event. The near misses show that a table word must match
// whole, apart from the score after a goal word.
TEST_F(RefereeTest, UnknownWordsChangeNothing) {
  const char* const words[] = {
      // Words of today's server that the table does not know.
      "foul_charge_l", "foul_charge_r", "foul_push_l", "yellow_card_r_7", "red_card_l_3", "indirect_free_kick_l",
      "back_pass_r", "drop_ball", "penalty_kick_l", "penalty_score_r", "illegal_defense_l", "time_extended",
      "first_half_over", "catch_fault_l", "free_kick_fault_r",
      // Near misses of table words.
      "play_onx", "goal_", "goal", "Play_on", "kick_off", "time_up_", ""};
  for (const char* word : words) {
    SCOPED_TRACE(word);
    reset(side_left);
    hear_referee(word);
    EXPECT_EQ(kMessageHear, info->message_kind);
    // An unknown word is still kept as the heard message; the play mode, events and scores are
    // what it must leave alone.
    EXPECT_STREQ(word, info->hear_message);
    EXPECT_EQ(kick_in_r, info->play_mode);
    EXPECT_EQ(offside_r, info->referee_event);
    EXPECT_EQ(foul_l, info->prev_referee_event);
    EXPECT_EQ(0, info->our_score);
    EXPECT_EQ(0, info->their_score);
  }
}

TEST_F(RefereeTest, OffsideThenFreeKick) {
  reset(side_left);
  hear_referee("offside_l");
  hear_referee("free_kick_r");
  EXPECT_EQ(free_kick_r, info->play_mode);
  EXPECT_EQ(no_event, info->referee_event);
  // Each known word moves the current event to the previous one, even when it brings no event
  // itself: offside_l pushes out offside_r, then free_kick_r moves offside_l here and leaves
  // no_event behind.
  EXPECT_EQ(offside_l, info->prev_referee_event);
}

TEST_F(RefereeTest, ScoresAddUpOverAMatch) {
  reset(side_right);
  const char* const sequence[] = {"kick_off_l", "play_on",   "goal_r_1",    "kick_off_l", "play_on", "goal_l_1",
                                  "kick_off_r", "goal_kick_l", "goal_r_2", "goalie_catch_ball_l", "time_up"};
  for (const char* word : sequence) {
    // Stepped before the word is sent, so the first word is heard at 1181 and the ninth at 1189.
    ++cycle;
    hear_referee(word);
  }
  EXPECT_EQ(2, info->our_score);
  EXPECT_EQ(1, info->their_score);
  // Playing right, our second goal is goal_r_2, the ninth word. Their goal_l_1 at the sixth must
  // not move this cycle.
  EXPECT_EQ(1180 + 9, info->our_last_goal_cycle);
  EXPECT_EQ(other_mode, info->play_mode);
  EXPECT_EQ(time_up, info->referee_event);
  EXPECT_EQ(goalie_catch_ball_l, info->prev_referee_event);
}

struct Hear_Case {
  const char* text;
  int time;
  // A letter for a named sender (referee, self, player), or 0 when the sender is read as a
  // direction.
  int sender;
  // Compared just for sender 0; in the other rows the 0.0f is a filler.
  float direction;
  const char* message;
  Play_Mode mode;  // before_kick_off: unchanged
};

// An unquoted message ends at the first closing bracket, so "(info))" leaves "(info", while a
// quoted one keeps its brackets. In the refereeX row the sender word does not match whole, so it
// is read as a time of 0 and the 12 after it becomes the direction.
const Hear_Case kHearCases[] = {
    {"(hear 0 referee kick_off_l)", 0, 'r', 0.0f, "kick_off_l", kick_off_l},
    {"(hear 1180 referee goal_l_1)", 1180, 'r', 0.0f, "goal_l_1", other_mode},
    {"(hear 292 referee yellow_card_r_7)", 292, 'r', 0.0f, "yellow_card_r_7", before_kick_off},
    {"(hear 40 self play_on)", 40, 's', 0.0f, "play_on", before_kick_off},
    {"(hear 41 -30.5 play_on)", 41, 0, -30.5f, "play_on", before_kick_off},
    // Players' messages: the text without its quotes, spaces and brackets
    // included; never a referee's word.
    {"(hear 5 (p \"Opponent\" 6) \"R*n?46h(9O\")", 5, 'p', 0.0f, "R*n?46h(9O", before_kick_off},
    {"(hear 6 (p \"Kolvado\" 2) \"play_on me (now)\")", 6, 'p', 0.0f, "play_on me (now)", before_kick_off},
    {"(hear 7 online_coach_left (info))", 7, 0, 0.0f, "(info", before_kick_off},
    {"(hear 8 referee", 8, 'r', 0.0f, "", before_kick_off},
    {"(hear", 0, 0, 0.0f, "", before_kick_off},
    // The trainer hears the referee with the time after the sender.
    {"(hear referee 12 play_on)", 12, 'r', 0.0f, "play_on", play_on},
    {"(hear referee 1180 goal_l_1)", 1180, 'r', 0.0f, "goal_l_1", other_mode},
    {"(hear referee", 0, 'r', 0.0f, "", before_kick_off},
    {"(hear refereeX 12 play_on)", 0, 0, 12.0f, "play_on", before_kick_off},
};

TEST_F(ParserTest, HearMessages) {
  for (const Hear_Case& c : kHearCases) {
    SCOPED_TRACE(c.text);
    info.reset(new TInfo);
    parser = TCoach_Parser(config.get(), info.get(), &cycle);
    // A value no row expects: it must survive when the sender is named, and must be overwritten
    // when the sender is 0, even by the 0 of the bare "(hear".
    info->hear_direction = 99.0f;
    parse(c.text);
    EXPECT_EQ(kMessageHear, info->message_kind);
    EXPECT_EQ(c.time, info->hear_time);
    EXPECT_EQ(c.sender, info->hear_sender);
    EXPECT_EQ(c.sender == 0 ? c.direction : 99.0f, info->hear_direction);
    EXPECT_STREQ(c.message, info->hear_message);
    EXPECT_EQ(c.mode, info->play_mode);
  }
}

// Who said a player's message: the team's name and his number (0 where
// it is not one of ours 1..11 or the sender is cut).
TEST_F(ParserTest, PlayerMessagesNameTheirSender) {
  struct Case {
    const char* text;
    const char* team;
    // A number outside 1..11 gives 0 but the team name is kept. So does "3" without its closing
    // bracket, since the sender is then incomplete.
    int unum;
    const char* message;
  } const cases[] = {
      {"(hear 5 (p \"Opponent\" 6) \"R*n?46h(9O\")", "Opponent", 6, "R*n?46h(9O"},
      {"(hear 9 (p \"Kolvado\" 1 goalie) \"sJ\")", "Kolvado", 1, "sJ"},
      {"(hear 9 (p \"Kolvado\" 11) unquoted)", "Kolvado", 11, "unquoted"},
      {"(hear 9 (p \"Kolvado\" 12) \"x\")", "Kolvado", 0, "x"},
      {"(hear 9 (p \"Kolvado\" 0) \"x\")", "Kolvado", 0, "x"},
      {"(hear 9 (p \"Kolvado\" 3", "Kolvado", 0, ""},
      {"(hear 9 (p \"Kolv", "Kolv", 0, ""},
      {"(hear 9 (p \"K\" 4) \"open", "K", 4, "open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    info.reset(new TInfo);
    parser = TCoach_Parser(config.get(), info.get(), &cycle);
    parse(c.text);
    EXPECT_EQ('p', info->hear_sender);
    // The rows have no field for the time; their texts use 5 or 9, so either is accepted.
    EXPECT_EQ(9 == info->hear_time || 5 == info->hear_time, true);
    EXPECT_STREQ(c.team, info->hear_team);
    EXPECT_EQ(c.unum, info->hear_unum);
    // A message whose closing quote is missing runs to the end of the text, as "open" does.
    EXPECT_STREQ(c.message, info->hear_message);
    // The length leaves out the quotes: R*n?46h(9O counts as 10.
    EXPECT_EQ(static_cast<int>(std::strlen(c.message)), info->hear_length);
  }
}

}  // namespace
