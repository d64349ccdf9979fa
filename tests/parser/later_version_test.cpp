// Tests of what the parser reads in the exact statistics mode: the flags of
// the views of client version 14, the server's named parameter and player
// type messages, the type changes and the referee words of today's server;
// and that the classic mode reads none of it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "parser_fixture.h"

namespace {

// Runs the ParserTest fixture in exact mode. This SetUp stands in place of the base's, so a SetUp
// added to ParserTest would not run here unless it is called; config has to exist before SetUp
// begins.
class LaterVersionTest : public ParserTest {
 protected:
  void SetUp() override { config->statistics_mode = statistics_exact; }
  // The recorded messages of a real server to a coach of version 14.
  std::vector<std::string> recorded() const {
    // If the file cannot be opened, the loop reads nothing and the list is empty; the test that
    // uses it notices by its count of views.
    std::ifstream in(COACH_TEST_DATA "/parser/data/version14_messages.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// What follows a player's six numbers, and the flags it sets.
TEST_F(LaterVersionTest, PlayerTailsSetTheFlags) {
  // A card of 0 means that no card is shown; otherwise it holds the letter from the tail, 'y' or
  // 'r'.
  struct Case {
    const char* tail;
    bool kick, tackle, foul;
    char card;
  };
  // The rows share one world, so each also checks that the flags of the row before are gone: " t"
  // follows " k" and expects kick to be false. A seventh number may stand before the letters, as
  // in " -45 k", and sets no flag by itself.
  const Case cases[] = {
      {"", false, false, false, 0},         {" k", true, false, false, 0},   {" t", false, true, false, 0},
      {" f", false, false, true, 0},        {" t y", false, true, false, 'y'}, {" k r", true, false, false, 'r'},
      {" y", false, false, false, 'y'},     {" -45 k", true, false, false, 0}, {" 120", false, false, false, 0},
      {" 12 t r", false, true, false, 'r'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    parse(std::string("(see_global 7 ((b) 1 2 0 0) ((p \"Opponent\" 4) -2.3 7 0 0 90 0") + c.tail +
          ") ((p \"Kolvado\" 7 goalie) 10.2 -3.1 0.41 0.02 -35 12))");
    const World_Player_Info& p = info->opponents[4];
    EXPECT_TRUE(p.seen);
    // The fifth of the six numbers is the body angle; it stays 90 even when the tail brings
    // another number, such as -45 or 120.
    EXPECT_FLOAT_EQ(90.0f, p.body_angle);
    EXPECT_EQ(c.kick, p.kick_flag);
    EXPECT_EQ(c.tackle, p.tackle_flag);
    EXPECT_EQ(c.foul, p.foul_flag);
    EXPECT_EQ(c.card, p.card);
    // The next object is read as before.
    EXPECT_TRUE(info->teammates[7].goalie);
    EXPECT_FLOAT_EQ(12.0f, info->teammates[7].neck_angle);
    EXPECT_FALSE(info->teammates[7].kick_flag);
  }
}

TEST_F(LaterVersionTest, ClassicModeReadsNoFlags) {
  // Undoes the exact mode chosen in SetUp; it must come before the first parse, as the mode
  // decides what is read.
  config->statistics_mode = statistics_classic;
  parse("(see_global 7 ((b) 1 2 0 0) ((p \"Opponent\" 4) -2.3 7 0 0 90 0 k y))");
  EXPECT_TRUE(info->opponents[4].seen);
  EXPECT_FALSE(info->opponents[4].kick_flag);
  EXPECT_EQ(0, info->opponents[4].card);
  parse("(player_type (id 3)(player_decay 0.3)(kickable_margin 0.6))");
  parse("(change_player_type 2 3)");
  parse("(hear 5 referee foul_charge_l)");
  EXPECT_EQ(0, info->player_type_count);
  EXPECT_EQ(-1, info->teammates[2].player_type);
  // In exact mode foul_charge_l would give other_mode; here the word is not known, so the mode
  // keeps its starting value.
  EXPECT_EQ(before_kick_off, info->play_mode);
}

TEST_F(LaterVersionTest, RecordedMessagesOfARealServer) {
  int views = 0;
  int kicks = 0, tackles = 0, fouls = 0;
  for (const std::string& line : recorded()) {
    parse(line);
    // Flags are added up for views only. The world outlives each message, so counting after other
    // messages could add the flags of an earlier view again.
    if (info->message_kind != kMessageVisual) continue;
    ++views;
    for (int unum = 1; unum <= 11; ++unum) {
      for (const World_Player_Info* p : {&info->teammates[unum], &info->opponents[unum]}) {
        kicks += p->kick_flag;
        tackles += p->tackle_flag;
        fouls += p->foul_flag;
      }
    }
  }
  EXPECT_EQ(3, views);
  EXPECT_EQ(1, kicks);
  EXPECT_EQ(1, tackles);
  EXPECT_EQ(1, fouls);
  // Ids run from 0, so 18 types fill the entries 0 to 17; the test stops here if the count
  // differs, before it looks into them.
  ASSERT_EQ(18, info->player_type_count);
  EXPECT_TRUE(info->player_types[17].known);
  EXPECT_FLOAT_EQ(0.7f, info->player_types[0].kickable_margin);
  EXPECT_FLOAT_EQ(0.4f, info->player_types[0].player_decay);
  EXPECT_FLOAT_EQ(0.3f, info->player_types[1].player_size);
  EXPECT_TRUE(info->server_params.received);
  EXPECT_FLOAT_EQ(0.94f, info->server_params.ball_decay);
  EXPECT_FLOAT_EQ(2.0f, info->server_params.tackle_dist);
  EXPECT_FLOAT_EQ(1.2f, info->server_params.catchable_area_l);
  EXPECT_EQ(18, config->player_types);
  // Our players 2..11 got types 1..10; the opponents' changes name no type.
  for (int unum = 2; unum <= 11; ++unum) {
    EXPECT_EQ(unum - 1, info->teammates[unum].player_type);
    // A change that names no type leaves -1, the mark of an unknown type, but it still counts in
    // type_changes.
    EXPECT_EQ(-1, info->opponents[unum].player_type);
    EXPECT_EQ(1, info->opponents[unum].type_changes);
  }
  EXPECT_EQ(-1, info->teammates[1].player_type);
  EXPECT_EQ(other_mode, info->play_mode);  // the foul_charge_r heard last but one
  EXPECT_EQ(foul_r, info->referee_event);
}

TEST_F(LaterVersionTest, TypeChangesOutsideTheTableChangeNothingOrLeaveItUnknown) {
  parse("(change_player_type 12 3)");
  parse("(change_player_type 0)");
  for (int unum = 1; unum <= 11; ++unum) EXPECT_EQ(0, info->teammates[unum].type_changes + info->opponents[unum].type_changes);
  parse("(change_player_type 4 3)");
  EXPECT_EQ(3, info->teammates[4].player_type);
  parse("(change_player_type 4 99)");
  EXPECT_EQ(-1, info->teammates[4].player_type);
  parse("(change_player_type 4 goalie)");
  EXPECT_EQ(-1, info->teammates[4].player_type);
  EXPECT_EQ(3, info->teammates[4].type_changes);
  parse("(player_type (id " + std::to_string(kMaxPlayerTypes) + ")(kickable_margin 0.6))");
  parse("(player_type (id -1)(kickable_margin 0.6))");
  EXPECT_EQ(0, info->player_type_count);
}

// A type whose values cannot be is not taken (the statistics treat it as
// one the server did not describe); one line names the first such type.
TEST_F(LaterVersionTest, ImpossibleTypesAreNotTaken) {
  struct Case {
    const char* values;
    bool taken;
  } cases[] = {{"(player_size 0.3)(kickable_margin 0.7)(player_decay 0.4)", true},
               {"(player_size 0.3)(kickable_margin -0.7)", false},
               {"(player_size -0.3)(kickable_margin 0.7)", false},
               {"(kick_rand -0.1)", false},
               {"(kick_power_rate -0.027)", false},
               {"(player_speed_max -1)", false},
               {"(player_decay 1.5)", false},
               {"(player_decay -0.1)", false},
               {"(kickable_margin 1e999)", false},
               {"(player_decay 0)(kickable_margin 0)", true}};
  testing::internal::CaptureStderr();
  // Each row gets its own id, so no row overwrites the entry of another, and the first refused row
  // is known to be id 1.
  int id = 0;
  for (const Case& c : cases) {
    parse("(player_type (id " + std::to_string(id) + ")" + c.values + ")");
    EXPECT_EQ(info->player_types[id].known, c.taken) << c.values;
    if (!c.taken) {
      // A refused type keeps the margin of 0.7 its entry had before, even when the message gave
      // -0.7 or 1e999, which reads as infinity.
      EXPECT_FLOAT_EQ(info->player_types[id].kickable_margin, 0.7f) << c.values;
    }
    ++id;
  }
  // Refused types are counted too: ten rows give a count of 10, though only the first and the last
  // are taken. The known flag, not the count, tells whether a type can be used.
  EXPECT_EQ(info->player_type_count, id);
  // The whole of stderr is compared, so this also shows that the seven later refusals print
  // nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "coach: player type 1 has an impossible kickable_margin (-0.7): its values are not taken (said for the "
            "first such type only)\n");
  // The offline run says it itself, with the file's name.
  TCoach_Parser quiet(config.get(), info.get(), &cycle);
  // Only the line on stderr is switched off; the check of the values still runs, and type 20 stays
  // unknown.
  quiet.set_type_reports(false);
  testing::internal::CaptureStderr();
  quiet.parse_message("(player_type (id 20)(kickable_margin -1))");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(info->player_types[20].known);
}

TEST_F(LaterVersionTest, RefereeWordsOfTodaysServer) {
  struct Case {
    const char* word;
    Play_Mode mode;
    Referee_Event event;
  };
  const Case cases[] = {
      {"foul_charge_l", other_mode, foul_l},     {"foul_push_r", other_mode, foul_r},
      {"back_pass_l", other_mode, no_event},     {"indirect_free_kick_r", other_mode, no_event},
      {"free_kick_fault_l", other_mode, no_event}, {"catch_fault_r", other_mode, no_event},
      {"illegal_defense_l", other_mode, no_event}, {"drop_ball", other_mode, no_event},
      {"penalty_setup_l", other_mode, no_event},  {"yellow_card_r_7", play_on, no_event},
      {"red_card_l_3", play_on, no_event},        {"play_on", play_on, no_event},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Puts the mode back to play_on before each word. The card rows expect play_on because a card
    // leaves the mode as it was, and the rows after a foul show that the event does not linger.
    parse("(hear 10 referee play_on)");
    parse(std::string("(hear 11 referee ") + c.word + ")");
    EXPECT_EQ(c.mode, info->play_mode);
    EXPECT_EQ(c.event, info->referee_event);
  }
  // None of the words above may count as a catch, not even back_pass_l or catch_fault_r.
  EXPECT_EQ(0, info->catch_announcements);
  parse("(hear 12 referee goalie_catch_ball_r)");
  parse("(hear 12 referee free_kick_r)");
  // The catch is counted once, at its own word; the free kick that follows in the same cycle adds
  // nothing. The side comes from the ending _r.
  EXPECT_EQ(1, info->catch_announcements);
  EXPECT_EQ(side_right, info->last_catch_side);
}

}  // namespace

// The replies to type changes are read here once and handed on as the type
// news of the message; every other message clears it.
TEST_F(LaterVersionTest, TypeChangeRepliesBecomeTheMessagesTypeNews) {
  struct Case {
    const char* text;
    Type_News_Kind kind;
    int unum;
    int type;
    const char* refusal;
  } cases[] = {
      {"(ok change_player_type 4 7)", type_news_accepted, 4, 7, nullptr},
      {"(change_player_type 9 12)", type_news_changed, 9, 12, nullptr},
      {"(change_player_type 99 3)", type_news_changed, 99, 3, nullptr},  // checked by its reader, not here
      {"(change_player_type 9)", type_news_none, 0, 0, nullptr},        // an opponent's: no type named
      {"(ok change_player_type 4)", type_news_none, 0, 0, nullptr},
      {"(error no_subs_left)", type_news_refused, 0, 0, "no_subs_left"},
      {"(warning max_of_that_type_on_field)", type_news_refused, 0, 0, "max_of_that_type_on_field"},
      {"(error no_subs_left_today)", type_news_none, 0, 0, nullptr},
      {"(error unknown_command)", type_news_none, 0, 0, nullptr},
      {"(see_global 0 ((b) 0 0 0 0))", type_news_none, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    parse("(ok change_player_type 1 1)");  // news that the next message must clear or replace
    parse(c.text);
    const Type_News& news = info->type_news;
    EXPECT_EQ(c.kind, news.kind) << c.text;
    if (c.kind == type_news_accepted || c.kind == type_news_changed) {
      EXPECT_EQ(c.unum, news.unum) << c.text;
      EXPECT_EQ(c.type, news.type) << c.text;
    }
    if (c.refusal != nullptr) {
      EXPECT_STREQ(c.refusal, news.refusal) << c.text;
    }
  }
  // The parameter facts the type choice waits on.
  EXPECT_FALSE(info->pt_max_named);
  parse("(player_param (player_types 18)(pt_max 2))");
  EXPECT_TRUE(info->pt_max_named);
  EXPECT_FALSE(info->type_without_id);
  parse("(player_type (player_speed_max 1.05))");
  EXPECT_TRUE(info->type_without_id);
}
