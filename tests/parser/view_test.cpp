// Global views and look replies of the real server's format, read into the
// world state; messages that fall through; the server's error replies.
#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"

namespace {

// One player object as the server prints it.
std::string player(const char* team, int unum, const char* tag = "", const char* numbers = "1 2 0.1 -0.2 30 -15") {
  // The tag must bring its own leading space. With " goalie" and uniform 2 this gives ((p
  // "Kolvado" 2 goalie) 1 2 0.1 -0.2 30 -15).
  return std::string("((p \"") + team + "\" " + std::to_string(unum) + tag + ") " + numbers + ")";
}

// Two objects that are neither ball nor player. They stand before the others so that the reader
// has to pass over them to reach what it stores.
const char* const kGoals = "((g r) 52.5 0) ((g l) -52.5 0)";

// A player as the recorded view prints it. The team name stands without the quotes it has in the
// message.
struct Expected_Player {
  const char* team;
  int unum;
  bool goalie;
  float numbers[6];  // x y vx vy body neck
};

// The players of data/global_view_22.txt.
const Expected_Player kRecordedPlayers[] = {
    {"Kolvado", 1, true, {-18.3214f, -23.7423f, 0.301869f, -0.256538f, 94.0f, -66.0f}},
    {"Kolvado", 2, false, {-13.9684f, -30.0561f, 0.0148715f, -0.277503f, 42.0f, 17.0f}},
    {"Kolvado", 3, false, {-44.735f, -27.8315f, 1.47288e-08f, -8.5796e-36f, 141.0f, 59.0f}},
    {"Kolvado", 4, false, {46.5617f, 5.243f, -0.206639f, 0.285753f, -157.0f, 52.0f}},
    {"Kolvado", 5, false, {-21.8806f, -24.1907f, -0.764416f, -0.114911f, 169.0f, -44.0f}},
    {"Kolvado", 6, false, {-41.2822f, 4.8419f, 0.0f, 0.0f, -84.0f, 5.0f}},
    {"Kolvado", 7, false, {-41.8672f, 14.4235f, 0.128737f, 0.0714058f, 74.0f, 84.0f}},
    {"Kolvado", 8, false, {3.29891f, 18.8516f, 5.68449e-09f, 3.39814e-38f, 177.0f, -28.0f}},
    {"Kolvado", 9, false, {-43.4871f, -13.5831f, -0.00976728f, -0.0939146f, 49.0f, -17.0f}},
    {"Kolvado", 10, false, {49.9382f, -25.9715f, -0.163754f, 0.154285f, -103.0f, 35.0f}},
    {"Kolvado", 11, false, {-8.14337f, 31.4173f, -0.844759f, 0.0348455f, -20.0f, -3.0f}},
    {"Opponent", 1, false, {20.3107f, 6.41715f, 0.15979f, -0.0262768f, -133.0f, -21.0f}},
    {"Opponent", 2, false, {-2.69377f, 11.1623f, -0.878661f, 0.120895f, 151.0f, 57.0f}},
    {"Opponent", 3, false, {51.282f, 21.8909f, 6.73302e-08f, 1.1805e-37f, 1.0f, -47.0f}},
    {"Opponent", 4, false, {11.5356f, -0.428876f, -0.563584f, -0.127541f, -54.0f, 11.0f}},
    {"Opponent", 5, false, {43.3489f, -0.237544f, -0.667267f, -0.0590134f, -38.0f, -55.0f}},
    {"Opponent", 6, false, {33.2051f, 24.7509f, 0.0f, 0.0f, -38.0f, 90.0f}},
    {"Opponent", 7, false, {-8.80916f, -9.60356f, 0.768386f, 0.274639f, -103.0f, -69.0f}},
    {"Opponent", 8, false, {-33.6734f, -18.2269f, -1.0965e-08f, -3.10197e-38f, -106.0f, 17.0f}},
    {"Opponent", 9, false, {3.59746f, 7.46725f, -0.362777f, -0.224705f, 83.0f, 68.0f}},
    {"Opponent", 10, false, {18.3248f, -30.3285f, 0.799066f, 0.167982f, 168.0f, 53.0f}},
    {"Opponent", 11, true, {-11.1926f, -6.86944f, -0.792926f, 0.0805737f, -149.0f, -42.0f}},
};

// Reads one full view into a fresh state. With fresh settings the team named Kolvado is ours, and
// any other name goes to the opponents.
TEST_F(ParserTest, RecordedViewFillsEveryPlayerAndTheBall) {
  parse(recorded_view());
  EXPECT_EQ(1371, cycle);
  EXPECT_EQ(kMessageVisual, info->message_kind);
  EXPECT_EQ(TPoint(-12.0513f, 4.3307f), info->ball.pos);
  EXPECT_EQ(TPoint(0.812339f, -0.0520158f), info->ball.vel);
  EXPECT_STREQ("Kolvado", info->our_team_name);
  EXPECT_STREQ("Opponent", info->their_team_name);
  // The goalie's uniform is kept in two places: as this number for the team and as a flag on the
  // player, which is checked below.
  EXPECT_EQ(1, info->our_goalie);
  EXPECT_EQ(11, info->their_goalie);
  for (const Expected_Player& e : kRecordedPlayers) {
    SCOPED_TRACE(std::string(e.team) + " " + std::to_string(e.unum));
    const bool ours = std::string(e.team) == "Kolvado";
    // Players are found by uniform number, not by their order in the message.
    const World_Player_Info& p = ours ? info->teammates[e.unum] : info->opponents[e.unum];
    EXPECT_TRUE(p.seen);
    EXPECT_EQ(e.unum, p.unum);
    EXPECT_STREQ(e.team, p.team);
    EXPECT_EQ(e.goalie, p.goalie);
    // Exact: each number is the float nearest to the printed decimal.
    EXPECT_EQ(e.numbers[0], p.pos.x);
    EXPECT_EQ(e.numbers[1], p.pos.y);
    EXPECT_EQ(e.numbers[2], p.vel.x);
    EXPECT_EQ(e.numbers[3], p.vel.y);
    EXPECT_EQ(e.numbers[4], p.body_angle);
    EXPECT_EQ(e.numbers[5], p.neck_angle);
  }
}

// One view and the whole state expected after it. The fields left at their start values matter as
// much as those the view sets.
struct View_Case {
  const char* name;
  std::string before;  // parsed first when not empty
  std::string text;
  int cycle;
  // (0, 0) also stands for a view without a ball, which clears the position.
  TPoint ball;
  // Unlike the position, this survives a view without a ball, so it may come from the message in
  // before.
  TPoint ball_vel;
  unsigned ours;    // bit u set: our uniform u seen
  unsigned theirs;  // the same for the other team
  // 1 until a player tagged goalie has been read for that team. The number is then kept through
  // later views without the tag.
  int our_goalie;
  int their_goalie;
  // Empty as long as no player of that team has been stored.
  const char* our_name;
  // The name last read for the other team. Two players named kolvado and KOLVADO both go there,
  // and the second one's name stays.
  const char* their_name;
};

// Cuts one player out of a view. An object that is not found leaves the view unchanged.
std::string without_player(std::string view, const std::string& object) {
  const size_t at = view.find(object);
  // The first ')' closes the name part and the second closes the whole object. Adding 2 to the
  // second one's place takes in that bracket and the space after it: in ((p "A" 7) 1) X the second
  // bracket is at 12, so 14 characters go and X is left. The object must therefore be followed by
  // another one, since after the last object the view's own closing bracket would be cut.
  return at == std::string::npos ? view : view.erase(at, view.find(')', view.find(')', at) + 1) + 2 - at);
}

// 0xFFE is 4096 - 2, so bits 1 to 11 are set and bit 0 is clear, as no player has uniform 0.
const unsigned kAll = 0xFFEu;  // uniforms 1..11

// The whole quoted name decides the team: Kolvado2, Kolvad and "Kolvado"x all differ from Kolvado,
// even right after a player of that name. A player with a uniform outside 1..11 leaves no trace,
// neither a team name nor a goalie number. One row calls recorded_view() here, so the data file is
// read at program start, before any test runs.
const View_Case kViewCases[] = {
    {"time 0 with only goals and a resting ball", "", std::string("(see_global 0 ") + kGoals + " ((b) 0 0 0 0))", 0,
     TPoint(0, 0), TPoint(0, 0), 0, 0, 1, 1, "", ""},
    {"no ball: position cleared, velocity kept",
     std::string("(see_global 5 ((b) 3 4 0.5 -0.25) ") + player("Kolvado", 2) + ")",
     std::string("(see_global 6 ") + kGoals + " " + player("Kolvado", 2) + ")", 6, TPoint(0, 0),
     TPoint(0.5f, -0.25f), 1u << 2, 0, 1, 1, "Kolvado", ""},
    {"a missing player stays cleared", "", without_player(recorded_view(), "((p \"Kolvado\" 7)"), 1371,
     TPoint(-12.0513f, 4.3307f), TPoint(0.812339f, -0.0520158f), kAll & ~(1u << 7), kAll, 1, 11, "Kolvado",
     "Opponent"},
    {"team name differing only in letter case is the other team", "",
     "(see_global 9 " + player("kolvado", 3) + " " + player("KOLVADO", 4) + ")", 9, TPoint(0, 0), TPoint(0, 0), 0,
     (1u << 3) | (1u << 4), 1, 1, "", "KOLVADO"},
    {"look reply reads like a global view", "", std::string("(ok look 12 ") + kGoals + " ((b) 1 2 0 0))", 12,
     TPoint(1, 2), TPoint(0, 0), 0, 0, 1, 1, "", ""},
    {"both goalies tagged with other numbers", "",
     "(see_global 30 " + player("Kolvado", 2, " goalie") + " " + player("Rival", 5, " goalie") + ")", 30,
     TPoint(0, 0), TPoint(0, 0), 1u << 2, 1u << 5, 2, 5, "Kolvado", "Rival"},
    {"goalie number kept when the next view has no goalie word",
     "(see_global 30 " + player("Kolvado", 2, " goalie") + ")", "(see_global 31 " + player("Kolvado", 2) + ")", 31,
     TPoint(0, 0), TPoint(0, 0), 1u << 2, 0, 2, 1, "Kolvado", ""},
    {"pointing direction and tackle flag after the six numbers", "",
     "(see_global 40 " + player("Kolvado", 4, "", "-20.1 -14.6 -0.139 -0.0019 -180 35 -112 t") + " " +
         player("Opponent", 9, "", "3 7 0 0 83 68 155") + " ((b) -1.5 2.5 0 0))",
     40, TPoint(-1.5f, 2.5f), TPoint(0, 0), 1u << 4, 1u << 9, 1, 1, "Kolvado", "Opponent"},
    {"names sharing a start with the previous player's", "",
     "(see_global 60 " + player("Kolvado", 1) + " " + player("Kolvado2", 2) + " " + player("Kolvado", 3) + " " +
         "((p \"Kolvado\"x 4) 1 2 3 4 5 6) " + player("Kolvad", 5) + " " + player("Kolvado", 6) + ")",
     60, TPoint(0, 0), TPoint(0, 0), (1u << 1) | (1u << 3) | (1u << 6), (1u << 2) | (1u << 4) | (1u << 5), 1, 1,
     "Kolvado", "Kolvad"},
    {"uniforms outside 1..11 store nothing", "",
     "(see_global 50 " + player("Kolvado", 0) + " " + player("Kolvado", 12) + " " + player("Opponent", -3) + " " +
         player("Opponent", 2147483647) + " ((p \"Opponent\" 99999999999 goalie) 1 2 3 4 5 6) " +
         player("Opponent", 11) + ")",
     50, TPoint(0, 0), TPoint(0, 0), 0, 1u << 11, 1, 1, "", "Opponent"},
};

TEST_F(ParserTest, ViewCases) {
  for (const View_Case& c : kViewCases) {
    SCOPED_TRACE(c.name);
    // The settings are renewed along with the state, and the parser is then bound to both new
    // objects; the old ones are already freed.
    config.reset(new TConfig);
    info.reset(new TInfo);
    parser = TCoach_Parser(config.get(), info.get(), &cycle);
    // The first row has time 0, so the cycle starts at a value no row expects.
    cycle = -1;
    // Read by the same parser without a reset in between, so what it leaves behind is the starting
    // state of the view under test.
    if (!c.before.empty()) parse(c.before);
    parse(c.text);
    EXPECT_EQ(c.cycle, cycle);
    EXPECT_EQ(kMessageVisual, info->message_kind);
    EXPECT_EQ(c.ball, info->ball.pos);
    EXPECT_EQ(c.ball_vel, info->ball.vel);
    for (int unum = 1; unum <= 11; ++unum) {
      SCOPED_TRACE(unum);
      // Takes the bit of this uniform: for 1u << 2 only unum 2 gives true.
      const bool ours = (c.ours >> unum) & 1u;
      const bool theirs = (c.theirs >> unum) & 1u;
      EXPECT_EQ(ours, info->teammates[unum].seen);
      EXPECT_EQ(theirs, info->opponents[unum].seen);
      for (const World_Player_Info* p : {&info->teammates[unum], &info->opponents[unum]}) {
        // The numbers of a player who was seen are checked in the test of the recorded view; here
        // it is enough that he is in the right slot.
        if (p->seen) {
          EXPECT_EQ(unum, p->unum);
          continue;
        }
        // A player who was not seen must be wholly clear. This catches data left from the view
        // before and data stored for an object that should have been refused.
        EXPECT_EQ(0, p->unum);
        EXPECT_STREQ("", p->team);
        EXPECT_EQ(TPoint(0, 0), p->pos);
        EXPECT_EQ(TPoint(0, 0), p->vel);
        EXPECT_FALSE(p->goalie);
      }
    }
    EXPECT_EQ(c.our_goalie, info->our_goalie);
    EXPECT_EQ(c.their_goalie, info->their_goalie);
    EXPECT_STREQ(c.our_name, info->our_team_name);
    EXPECT_STREQ(c.their_name, info->their_team_name);
  }
}

// A full view followed by one with neither players nor ball, to separate what belongs to one view
// from what outlives it.
TEST_F(ParserTest, NextViewClearsWhatThePreviousOneSet) {
  parse(recorded_view());
  parse(std::string("(see_global 1372 ") + kGoals + ")");
  EXPECT_EQ(1372, cycle);
  EXPECT_EQ(0, seen(info->teammates));
  EXPECT_EQ(0, seen(info->opponents));
  // Kolvado's number 1 was the goalie in the first view. His flag goes with the player, although
  // the team's goalie number is kept.
  EXPECT_FALSE(info->teammates[1].goalie);
  EXPECT_EQ(TPoint(0, 0), info->ball.pos);
  // Kept from view to view: the ball's velocity, goalie numbers, team names.
  EXPECT_EQ(TPoint(0.812339f, -0.0520158f), info->ball.vel);
  EXPECT_EQ(11, info->their_goalie);
  EXPECT_STREQ("Opponent", info->their_team_name);
}

// Messages that no reader takes: nothing changes but message_kind (0), and
// only the server's errors and warnings reach standard error.
struct Fall_Through_Case {
  const char* text;
  // The exact text expected on standard error, or empty when the message must pass in silence.
  const char* stderr_text;
};

// The parameter messages in this form, with a name before each value, are not taken by the readers
// of bare numbers and must leave the settings alone. "(see 12" only shares its start with a global
// view. The cut-off and empty texts must end quietly too. A line break inside an error is printed
// as a space, so each reply stays on one line.
const Fall_Through_Case kFallThrough[] = {
    {"(server_param (audio_cut_dist 50)(back_dash_rate 0.7)(ball_accel_max 2.7)(ball_decay 0.94))", ""},
    {"(player_param (allow_mult_default_type 0)(catchable_area_delta_max 1)(player_types 18)(subs_max 3))", ""},
    {"(player_type (id 0)(player_speed_max 1.05)(stamina_inc_max 45)(player_decay 0.4)(inertia_moment 5))", ""},
    {"(player_type (id 17)(player_speed_max 1.05)(stamina_inc_max 52.3)(player_decay 0.43))", ""},
    {"(clang (ver (p \"Kolvado\" 1 goalie) 7 8))", ""},
    {"(clang (ver (p \"Opponent\" 4) 7 8))", ""},
    {"(change_player_type 3 5)", ""},
    {"(change_player_type 7)", ""},
    {"(think)", ""},
    {"(see 12 ((f c) 10.5 0) ((b) 3.3 -12))", ""},
    {"(sense_body 12 (view_mode high normal) (stamina 8000 1 130600))", ""},
    {"(ok)", ""},
    {"(ok", ""},
    {"", ""},
    {"(", ""},
    {"(error no_such_team)", "coach: server replied: (error no_such_team)\n"},
    {"(error already_have_coach)", "coach: server replied: (error already_have_coach)\n"},
    {"(error could_not_parse_say)", "coach: server replied: (error could_not_parse_say)\n"},
    {"(warning message_not_null_terminated)", "coach: server replied: (warning message_not_null_terminated)\n"},
    {"(error said_too_many\nrule_messages)", "coach: server replied: (error said_too_many rule_messages)\n"},
};

TEST_F(ParserTest, FallThroughMessagesChangeOnlyTheMessageKind) {
  parse(recorded_view());  // a full state to keep
  for (const Fall_Through_Case& c : kFallThrough) {
    SCOPED_TRACE(c.text);
    const int cycle_before = cycle;
    const std::vector<unsigned char> config_before = bytes_of(*config);
    info->message_kind = kMessageOther;  // as the message must leave it
    // Taken while the kind is already the expected one, so this single snapshot can be compared
    // with the complete state after the message.
    const std::vector<unsigned char> info_before = bytes_of(*info);
    // Set to another kind after the snapshot, so the checks below hold only if the message itself
    // sets it back to kMessageOther.
    info->message_kind = kMessageVisual;
    testing::internal::CaptureStderr();
    parse(c.text);
    // Reading the captured text also ends the capture, which must happen before the next round
    // starts a new one.
    EXPECT_EQ(c.stderr_text, testing::internal::GetCapturedStderr());
    EXPECT_EQ(kMessageOther, info->message_kind);
    EXPECT_TRUE(info_before == bytes_of(*info));
    EXPECT_TRUE(config_before == bytes_of(*config));
    // The cycle lies outside both compared objects, so it needs its own check.
    EXPECT_EQ(cycle_before, cycle);
  }
}

}  // namespace
