// Tests of the exact estimator: touches from the flags of the views of later
// client versions, the movements between them, the referee's stoppages,
// shots, the inferred player types and possession, fed as server texts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "coach/opponent_types.h"
#include "config/config.h"
#include "sbe/export.h"
#include "parser/parser.h"
#include "sbe/sbe_exact.h"
#include "stand_in.h"
#include "parser/types.h"

namespace {

// One player of a view: ours or theirs, number, place, body direction and
// what the server prints after his numbers (" k", " t", " f", ...).
struct P {
  bool ours;
  int unum;
  float x, y;
  int body;
  const char* tail;
  float vx, vy;
};
P O(int unum, float x, float y, const char* tail = "", int body = 0) { return P{true, unum, x, y, body, tail, 0, 0}; }
P T(int unum, float x, float y, const char* tail = "", int body = 0) { return P{false, unum, x, y, body, tail, 0, 0}; }

struct Row {
  int cycle;
  const char* referee;  // heard before the view, or null
  float bx, by, bvx, bvy;
  std::vector<P> players;
};

std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
  return text;
}

std::string view_text(const Row& row) {
  std::string text = "(see_global " + std::to_string(row.cycle) + " ((g r) 52.5 0) ((g l) -52.5 0) ((b) " +
                     number(row.bx) + " " + number(row.by) + " " + number(row.bvx) + " " + number(row.bvy) + ")";
  for (const P& p : row.players) {
    text += std::string(" ((p \"") + (p.ours ? "Kolvado" : "Opponent") + "\" " + std::to_string(p.unum) +
            (p.unum == 1 ? " goalie" : "") + ") " + number(p.x) + " " + number(p.y) + " " + number(p.vx) + " " +
            number(p.vy) + " " + std::to_string(p.body) + " 0" + (p.tail[0] != '\0' ? " " : "") + p.tail + ")";
  }
  return text + ")";
}

// Types 0 (kickable area 1.085) and 1 (0.985), decays 0.4 and 0.3.
const char* const kTypeMessages[] = {
    "(player_type (id 0)(player_speed_max 1.05)(player_decay 0.4)(player_size 0.3)(kickable_margin 0.7))",
    "(player_type (id 1)(player_speed_max 1.05)(player_decay 0.3)(player_size 0.3)(kickable_margin 0.6))",
};

class Exact_Scenario {
 public:
  explicit Exact_Scenario(const char* side = "(init l ok)") : parser(&config, &info, &cycle) {
    config.statistics_mode = statistics_exact;
    char name[] = "/tmp/sbe_exact_passlog_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    log_path = name;
    sbe.reset(new TSBE_Exact(&config, &info, &cycle, log_path.c_str()));
    // The types as the coach's chain finds them, for both teams.
    own_types.attach(&config, &info, our_team);
    their_types.attach(&config, &info);
    sbe->set_type_source(&inferred);
    parser.parse_message(side);
    for (const char* text : kTypeMessages) parser.parse_message(text);
  }
  ~Exact_Scenario() {
    sbe.reset();
    std::remove(log_path.c_str());
  }
  void feed(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      if (row.referee != nullptr)
        parser.parse_message(("(hear " + std::to_string(row.cycle) + " referee " + row.referee + ")").c_str());
      parser.parse_message(view_text(row).c_str());
      if (info.message_kind != kMessageVisual) continue;
      their_types.update(cycle);
      own_types.update(cycle);
      sbe->update_behavior_model();
    }
  }
  // The movements follow one view behind; the end of the run reads the last.
  void feed_all(const std::vector<Row>& rows) {
    feed(rows);
    sbe->finish();
  }
  std::string pass_log() const { return read_file(log_path); }
  std::string events() const { return events_csv(collect_events(statistics_view(*sbe), info)); }

  TConfig config;
  TInfo info;
  int cycle = 0;
  TCoach_Parser parser;
  Coach2002::TOpponent_Types own_types;
  Coach2002::TOpponent_Types their_types;
  Coach2002::TInferred_Types inferred{&own_types, &their_types};
  std::unique_ptr<TSBE_Exact> sbe;
  std::string log_path;
};

// Our 9 plays the ball to our 10 standing 10 m away; the ball rolls, 10
// kicks it in turn. Used with different ends below.
std::vector<Row> pass_from_9(const char* receiver_tail_view, bool opponent_receives) {
  const P receiver = opponent_receives ? T(5, 8.0f, 0.0f, receiver_tail_view) : O(10, 8.0f, 0.0f, receiver_tail_view);
  const P receiver_still = opponent_receives ? T(5, 8.0f, 0.0f) : O(10, 8.0f, 0.0f);
  return {
      {10, "play_on", 0.0f, 0.0f, 0.0f, 0.0f, {O(9, -0.5f, 0.0f), receiver_still}},
      {11, nullptr, 2.0f, 0.0f, 1.88f, 0.0f, {O(9, -0.5f, 0.0f, "k"), receiver_still}},
      {12, nullptr, 3.88f, 0.0f, 1.77f, 0.0f, {O(9, -0.5f, 0.0f), receiver_still}},
      {13, nullptr, 5.65f, 0.0f, 1.66f, 0.0f, {O(9, -0.5f, 0.0f), receiver_still}},
      {14, nullptr, 7.31f, 0.0f, 1.56f, 0.0f, {O(9, -0.5f, 0.0f), receiver_still}},
      {15, nullptr, 7.0f, 1.0f, -0.3f, 0.9f, {O(9, -0.5f, 0.0f), receiver}},
  };
}

TEST(ExactStatistics, PassToATeammateIsCompletedAndLogged) {
  Exact_Scenario s;
  s.feed_all(pass_from_9("k", false));
  EXPECT_EQ(1, s.sbe->our_stats.pass_count());
  EXPECT_EQ(1, s.sbe->our_stats.success_pass_count());
  EXPECT_EQ(0, s.sbe->our_stats.dribble_count());
  EXPECT_EQ("10 1\n", s.pass_log());
  // The pass starts at the view with the ball at 9's feet; 10 starts the next movement.
  EXPECT_NE(std::string::npos, s.events().find("pass,l,9,10,play_on,0.00,0.00,l,10,15,"));
  ASSERT_TRUE(s.sbe->movement.active);
  EXPECT_EQ(10, s.sbe->movement.unum);
}

TEST(ExactStatistics, PassToAnOpponentIsAnInterception) {
  Exact_Scenario s;
  s.feed_all(pass_from_9("k", true));
  EXPECT_EQ(1, s.sbe->our_stats.pass_count());
  EXPECT_EQ(0, s.sbe->our_stats.success_pass_count());
  EXPECT_EQ("10 0\n", s.pass_log());
  EXPECT_NE(std::string::npos, s.events().find("pass,l,9,10,play_on,0.00,0.00,r,5,15,"));
}

// What makes a touch: the flag, the reach of that player, the ball.
TEST(ExactStatistics, TouchNeedsTheFlagWithinThatPlayersReach) {
  struct Case {
    const char* name;
    P before;  // the player in the view before
    P after;   // and in the view with the flag
    float bvx;  // the ball's velocity after (0: unchanged)
    bool touch;
  };
  const Case cases[] = {
      {"kick flag within reach", O(9, -1.0f, 0.0f), O(9, -1.0f, 0.0f, "k"), 1.0f, true},
      {"kick that hardly moves the ball", O(9, -1.0f, 0.0f), O(9, -1.0f, 0.0f, "k"), 0.0f, true},
      {"kick flag beyond his type's reach (0.985)", O(2, -1.05f, 0.0f), O(2, -1.05f, 0.0f, "k"), 1.0f, false},
      {"kick flag beyond reach", O(9, -1.2f, 0.0f), O(9, -1.2f, 0.0f, "k"), 1.0f, false},
      {"no flag, ball kicked by nobody seen", O(9, -0.5f, 0.0f), O(9, -0.5f, 0.0f), 1.0f, false},
      {"tackle onset, ball in front", T(4, -1.8f, 0.0f, "", 0), T(4, -1.8f, 0.0f, "t", 0), 1.0f, true},
      {"tackle onset, ball behind him", T(4, 1.0f, 0.0f, "", 0), T(4, 1.0f, 0.0f, "t", 0), 1.0f, false},
      {"tackle that missed the ball", T(4, -1.8f, 0.0f, "", 0), T(4, -1.8f, 0.0f, "t", 0), 0.0f, false},
      {"still lying after a tackle", T(4, -1.8f, 0.0f, "t", 0), T(4, -1.8f, 0.0f, "t", 0), 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exact_Scenario s;
    s.parser.parse_message("(change_player_type 2 1)");
    s.feed_all({{10, "play_on", 0.0f, 0.0f, 0.0f, 0.0f, {c.before}}, {11, nullptr, c.bvx, 0.0f, c.bvx, 0.0f, {c.after}}});
    EXPECT_EQ(c.touch ? 1 : 0, s.sbe->latest_step().touch_count);
  }
}

TEST(ExactStatistics, BallBackAtTheKickerAfterLeavingHimIsADribble) {
  Exact_Scenario s;
  s.feed_all({
      {10, "play_on", 0.0f, 0.0f, 0.0f, 0.0f, {O(9, -0.5f, 0.0f)}},
      {11, nullptr, 1.0f, 0.0f, 1.0f, 0.0f, {O(9, -0.5f, 0.0f, "k")}},  // kicked ahead
      {12, nullptr, 1.9f, 0.0f, 0.9f, 0.0f, {O(9, 0.2f, 0.0f)}},        // 1.7 m from him
      {13, nullptr, 2.7f, 0.0f, 0.8f, 0.0f, {O(9, 2.0f, 0.0f)}},
      {14, nullptr, 3.2f, 0.0f, 0.5f, 0.0f, {O(9, 2.4f, 0.0f, "k")}},  // his again
  });
  EXPECT_EQ(1, s.sbe->our_stats.dribble_count());
  EXPECT_EQ(0, s.sbe->our_stats.pass_count());
  EXPECT_EQ("", s.pass_log());
}

TEST(ExactStatistics, KicksWithoutTheBallLeavingHimAreOnePossession) {
  Exact_Scenario s;
  s.feed_all({
      {10, "play_on", 0.0f, 0.0f, 0.0f, 0.0f, {O(9, -0.5f, 0.0f), O(10, 8.0f, 0.0f)}},
      {11, nullptr, 0.3f, 0.0f, 0.3f, 0.0f, {O(9, -0.2f, 0.0f, "k"), O(10, 8.0f, 0.0f)}},
      {12, nullptr, 2.3f, 0.0f, 2.0f, 0.0f, {O(9, 0.0f, 0.0f, "k"), O(10, 8.0f, 0.0f)}},
      {13, nullptr, 4.2f, 0.0f, 1.88f, 0.0f, {O(9, 0.0f, 0.0f), O(10, 8.0f, 0.0f)}},
      {14, nullptr, 6.0f, 0.0f, 1.77f, 0.0f, {O(9, 0.0f, 0.0f), O(10, 8.0f, 0.0f)}},
      {15, nullptr, 7.7f, 0.0f, 1.66f, 0.0f, {O(9, 0.0f, 0.0f), O(10, 8.0f, 0.0f)}},
      {16, nullptr, 7.0f, 1.0f, -0.5f, 0.5f, {O(9, 0.0f, 0.0f), O(10, 8.0f, 0.0f, "k")}},
  });
  EXPECT_EQ(0, s.sbe->our_stats.dribble_count());
  EXPECT_EQ(1, s.sbe->our_stats.success_pass_count());
  EXPECT_EQ("11 1\n", s.pass_log());  // from the second kick
}

TEST(ExactStatistics, BothTeamsInOneStepAreContestedAndNoPass) {
  Exact_Scenario s;
  std::vector<Row> rows = pass_from_9("k", false);
  rows[4].players.push_back(T(5, 7.5f, 0.5f));
  rows.back().players.push_back(T(5, 7.5f, 0.5f, "k"));
  s.feed_all(rows);
  EXPECT_EQ(0, s.sbe->our_stats.pass_count());
  EXPECT_EQ("10 0\n", s.pass_log());
  EXPECT_FALSE(s.sbe->movement.active);
}

// The foul tackle's tackler shows no flag; the charged player shows " f",
// one view late when his own kick flag hid it.
TEST(ExactStatistics, FoulChargeNamesTheNearestOpponentInTackleReach) {
  struct Case {
    const char* name;
    const char* receiver_tail;  // our 10 when the ball reaches him
    float bvx, bvy;             // the ball in the view with the foul flag
    int passes;
    const char* pass_log;
  };
  const Case cases[] = {
      {"charged as the ball reaches him: their 5 intercepts", "", 1.0f, -1.0f, 1, "10 0\n"},
      {"charged as he kicks: contested, the ball rolls on", "k", -0.282f, 0.846f, 0, "10 0\n"},
      {"charged after his kick: their 5 takes his ball", "k", 1.0f, -1.0f, 2, "10 1\n14 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exact_Scenario s;
    std::vector<Row> rows = pass_from_9(c.receiver_tail, false);
    rows[4].players.push_back(T(5, 6.5f, 1.0f, "", 0));
    rows[5].players.push_back(T(5, 6.5f, 1.0f, "", 0));
    rows.push_back({16, nullptr, 7.0f + c.bvx, 1.0f + c.bvy, c.bvx, c.bvy,
                    {O(9, -0.5f, 0.0f), O(10, 8.0f, 0.0f, "f"), T(5, 6.5f, 1.0f, "", 0), T(6, 30.0f, 0.0f)}});
    s.feed_all(rows);
    EXPECT_EQ(c.passes, s.sbe->our_stats.pass_count());
    EXPECT_EQ(c.passes == 2 ? 1 : 0, s.sbe->our_stats.success_pass_count());
    EXPECT_EQ(c.pass_log, s.pass_log());
  }
}

// A foul does not lay the fouler down: he may tackle again in the next
// step. Our 10 kicks as their 5 fouls him (no flag; 10's kick flag hides
// his foul flag), then 5 tackles again (no flag either) as 10 shows " f".
// A push in the first step beyond what 10's kick could give names the
// foul there too: that step is contested, and 5 has the ball after it.
TEST(ExactStatistics, FoulerTacklingAgainAfterAHiddenFoulMakesTheFirstStepContested) {
  struct Case {
    const char* name;
    float bvx, bvy;  // the ball after the step of 10's kick
    int our_passes, our_completed;
    const char* pass_log;
  };
  const Case cases[] = {
      {"push beyond his kick: contested, then their 5", -0.8f, 0.6f, 0, 0, "10 0\n"},
      {"push his kick explains: the foul is the later tackle", -0.3f, 0.3f, 2, 1, "10 1\n14 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exact_Scenario s;
    std::vector<Row> rows = pass_from_9("k", false);
    const float bx = 7.31f + c.bvx / 0.94f;
    const float by = c.bvy / 0.94f;
    rows[4].players.push_back(T(5, 6.0f, 1.0f));
    rows[5] = {15, nullptr, bx, by, c.bvx, c.bvy, {O(9, -0.5f, 0.0f), O(10, 8.0f, 0.0f, "k"), T(5, 6.0f, 1.0f)}};
    rows.push_back({16, nullptr, bx + 1.06f, by - 1.06f, 1.0f, -1.0f,
                    {O(9, -0.5f, 0.0f), O(10, 8.0f, 0.0f, "f"), T(5, 6.0f, 1.0f), T(6, 30.0f, 0.0f)}});
    s.feed_all(rows);
    EXPECT_EQ(c.our_passes, s.sbe->our_stats.pass_count());
    EXPECT_EQ(c.our_completed, s.sbe->our_stats.success_pass_count());
    EXPECT_EQ(0, s.sbe->their_stats.pass_count());
    EXPECT_EQ(c.pass_log, s.pass_log());
  }
}

// A foul called in the step in which the charged player kicks: his kick
// reached the ball only when it came first, and then the next view shows
// him charged; else the tackler alone touched it, and his movement ends at
// once, stopped by the referee.
TEST(ExactStatistics, KickInTheStepOfACalledFoulCountsWhenTheKickerIsCharged) {
  struct Case {
    const char* name;
    const char* next_tail;  // our 10 in the view after the foul
    int our_passes, their_passes;
  };
  const Case cases[] = {
      {"kick before the foul: contested", "f", 0, 0},
      {"kick after the foul missed: their 5 intercepts, the referee stops his ball", "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exact_Scenario s;
    std::vector<Row> rows = pass_from_9("", false);
    rows[4].players.push_back(T(5, 6.5f, 1.0f));
    rows[5] = {15, "foul_charge_r", 6.5f, 1.0f, 0.0f, 0.0f, {O(9, -0.5f, 0.0f), O(10, 8.0f, 0.0f, "k"), T(5, 6.6f, 1.0f)}};
    rows.push_back({15, "free_kick_l", 6.5f, 1.0f, 0.0f, 0.0f,
                    {O(9, -0.5f, 0.0f), O(10, 8.0f, 0.0f, c.next_tail), T(5, 6.7f, 1.0f)}});
    s.feed_all(rows);
    EXPECT_EQ(c.our_passes, s.sbe->our_stats.pass_count());
    EXPECT_EQ(0, s.sbe->our_stats.success_pass_count());
    EXPECT_EQ(c.their_passes, s.sbe->their_stats.pass_count());
    if (c.their_passes == 1) {
      ASSERT_NE(nullptr, s.sbe->their_players[5].sent_passes.head);
      EXPECT_EQ(pass_stopped, s.sbe->their_players[5].sent_passes.head->outcome);
    }
    EXPECT_EQ("10 0\n", s.pass_log());
  }
}

TEST(ExactStatistics, RefereeStopsThePassWithTheServersWords) {
  struct Case {
    const char* word;
    int outcome;
  };
  const Case cases[] = {{"kick_in_r", pass_stopped}, {"offside_l", pass_offside}, {"foul_charge_r", pass_stopped},
                        {"back_pass_l", pass_stopped}, {"drop_ball", pass_stopped}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Exact_Scenario s;
    std::vector<Row> rows = pass_from_9("", false);
    rows.back().referee = c.word;
    s.feed_all(rows);
    EXPECT_EQ(1, s.sbe->our_stats.pass_count());
    EXPECT_EQ(0, s.sbe->our_stats.success_pass_count());
    const Pass_Info* pass = s.sbe->our_players[9].sent_passes.head;
    ASSERT_NE(nullptr, pass);
    EXPECT_EQ(c.outcome, pass->outcome);
    EXPECT_EQ("", s.pass_log());
  }
}

TEST(ExactStatistics, GoalieCatchAnnouncedBetweenViewsEndsThePassCaught) {
  Exact_Scenario s;
  std::vector<Row> rows = pass_from_9("", false);
  rows.back().players.push_back(T(1, 7.2f, 0.5f));
  s.feed_all(rows);
  s.parser.parse_message("(hear 16 referee goalie_catch_ball_r)");
  s.parser.parse_message("(hear 16 referee free_kick_r)");
  s.feed_all({{16, nullptr, 7.2f, 0.5f, 0.0f, 0.0f, {O(9, -0.5f, 0.0f), O(10, 8.0f, 0.0f), T(1, 7.2f, 0.5f)}}});
  const Pass_Info* pass = s.sbe->our_players[9].sent_passes.head;
  ASSERT_NE(nullptr, pass);
  EXPECT_EQ(pass_caught, pass->outcome);
  EXPECT_FALSE(s.sbe->movement.active);
}

// A shot from 42 m towards the goal at +x (we play on the left).
std::vector<Row> shot_from_9() {
  return {
      {10, "play_on", 42.0f, 0.0f, 0.0f, 0.0f, {O(9, 41.5f, 0.0f), T(1, 52.0f, 3.0f), T(4, 47.0f, 0.0f)}},
      {11, nullptr, 44.5f, 0.0f, 2.35f, 0.0f, {O(9, 41.5f, 0.0f, "k"), T(1, 52.0f, 3.0f), T(4, 47.0f, 0.0f)}},
      {12, nullptr, 46.7f, 0.0f, 2.2f, 0.0f, {O(9, 41.5f, 0.0f), T(1, 52.0f, 3.0f), T(4, 47.0f, 0.0f)}},
  };
}

TEST(ExactStatistics, ShotOutcomes) {
  {
    SCOPED_TRACE("goal");
    Exact_Scenario s;
    std::vector<Row> rows = shot_from_9();
    rows.push_back({13, "goal_l_1", 0.0f, 0.0f, 0.0f, 0.0f, {O(9, 41.5f, 0.0f)}});
    s.feed_all(rows);
    EXPECT_EQ(1, s.sbe->our_stats.goaled_shoot_count());
    EXPECT_EQ(0, s.sbe->our_stats.pass_count());
    EXPECT_NE(std::string::npos, s.events().find("shot_goal,l,9,10,"));
  }
  {
    SCOPED_TRACE("blocked by a field player: no pass");
    Exact_Scenario s;
    std::vector<Row> rows = shot_from_9();
    rows.push_back({13, nullptr, 46.0f, 1.0f, -1.0f, 1.0f, {O(9, 41.5f, 0.0f), T(1, 52.0f, 3.0f), T(4, 47.0f, 0.0f, "k")}});
    s.feed_all(rows);
    EXPECT_EQ(0, s.sbe->our_stats.pass_count());
    EXPECT_EQ(0, s.sbe->their_stats.pass_count());
    EXPECT_NE(std::string::npos, s.events().find("shot_blocked,l,9,10,play_on,42.00,0.00,r,4,13,"));
  }
  {
    SCOPED_TRACE("caught");
    Exact_Scenario s;
    std::vector<Row> rows = shot_from_9();
    s.feed_all(rows);
    s.parser.parse_message("(hear 13 referee goalie_catch_ball_r)");
    s.feed_all({{13, "free_kick_r", 50.0f, 0.5f, 0.0f, 0.0f, {O(9, 41.5f, 0.0f), T(1, 51.0f, 0.5f), T(4, 47.0f, 0.0f)}}});
    EXPECT_EQ(1, s.sbe->our_stats.caught_shoot_count());
  }
  {
    SCOPED_TRACE("the opposing goalie's kick: caught too");
    Exact_Scenario s;
    std::vector<Row> rows = shot_from_9();
    rows.push_back({13, nullptr, 45.0f, 1.0f, -1.5f, 1.0f, {O(9, 41.5f, 0.0f), T(1, 47.5f, 0.5f, "k"), T(4, 47.0f, 0.0f)}});
    rows[2].players[1] = T(1, 47.5f, 0.5f);
    s.feed_all(rows);
    EXPECT_EQ(1, s.sbe->our_stats.caught_shoot_count());
  }
  {
    SCOPED_TRACE("a goal after a movement that was no shot: a stopped pass");
    Exact_Scenario s;
    std::vector<Row> rows = pass_from_9("", false);
    rows.back().referee = "goal_l_1";
    s.feed_all(rows);
    EXPECT_EQ(0, s.sbe->our_stats.goaled_shoot_count());
    EXPECT_EQ(1, s.sbe->our_stats.pass_count());
  }
  {
    SCOPED_TRACE("missed");
    Exact_Scenario s;
    std::vector<Row> rows = shot_from_9();
    rows.push_back({13, "corner_kick_l", 52.0f, 34.0f, 0.0f, 0.0f, {O(9, 41.5f, 0.0f)}});
    s.feed_all(rows);
    EXPECT_NE(std::string::npos, s.events().find("shot_missed,l,9,10,"));
  }
}

TEST(ExactStatistics, ShotOfTheTeamOnTheRightGoesToTheGoalAtMinusX) {
  Exact_Scenario s("(init r ok)");
  s.feed_all(shot_from_9());  // our 9 kicks towards +x: his own goal, no shot
  ASSERT_TRUE(s.sbe->movement.active);
  EXPECT_FALSE(s.sbe->movement.shot);
}

// Player unum of one team runs 0.5 m a step, his velocity after each move
// 0.5 * decay, for steps steps from cycle 20 on.
std::vector<Row> running(bool ours, int unum, float decay, int steps) {
  std::vector<Row> rows;
  float x = 0.0f;
  for (int i = 0; i <= steps; ++i) {
    x += 0.5f;
    P p = ours ? O(unum, x, 5.0f) : T(unum, x, 5.0f);
    p.vx = 0.5f * decay;
    rows.push_back({20 + i, i == 0 ? "play_on" : nullptr, 0.0f, 30.0f, 0.0f, 0.0f, {p}});
  }
  return rows;
}

TEST(ExactStatistics, OpponentsTypeComesFromHowHisSpeedDecays) {
  Exact_Scenario s;
  const std::vector<Row> rows = running(false, 7, 0.3f, 8);
  EXPECT_EQ(-1, s.sbe->player_type_of(their_team, 7));
  EXPECT_FLOAT_EQ(1.085f, s.sbe->kickable_area_of(their_team, 7));  // the widest meanwhile
  // Read in the view that settles it, not one view later.
  s.feed(std::vector<Row>(rows.begin(), rows.end() - 1));
  EXPECT_EQ(-1, s.sbe->player_type_of(their_team, 7));
  s.feed({rows.back()});
  EXPECT_EQ(1, s.sbe->player_type_of(their_team, 7));
  EXPECT_EQ(1, s.their_types.type_of(7));  // the one answer: the coach's
  EXPECT_NEAR(0.985f, s.sbe->kickable_area_of(their_team, 7), 1e-6);
  // A type change of his starts over.
  s.parser.parse_message("(change_player_type 7)");
  s.feed_all({rows.back()});
  EXPECT_EQ(-1, s.sbe->player_type_of(their_team, 7));
}

TEST(ExactStatistics, OurTypesAreTheAnnouncedOnesElseInferredAlike) {
  {
    Exact_Scenario s;  // never announced: found from his movement
    s.feed_all(running(true, 7, 0.3f, 8));
    EXPECT_EQ(1, s.sbe->player_type_of(our_team, 7));
    EXPECT_EQ(1, s.own_types.type_of(7));
  }
  {
    Exact_Scenario s;  // the announced type wins over the movement
    s.parser.parse_message("(change_player_type 7 0)");
    s.feed_all(running(true, 7, 0.3f, 8));
    EXPECT_EQ(0, s.sbe->player_type_of(our_team, 7));
    EXPECT_EQ(-1, s.own_types.type_of(7));
  }
  {
    Exact_Scenario s;  // a goalie no type change named keeps type 0
    s.feed_all(running(false, 1, 0.3f, 8));
    EXPECT_EQ(0, s.sbe->player_type_of(their_team, 1));
  }
}

TEST(ExactStatistics, PossessionUsesEachPlayersOwnArea) {
  Exact_Scenario s;
  s.parser.parse_message("(change_player_type 2 1)");  // 0.985 m
  s.feed_all({{10, "play_on", 0.0f, 0.0f, 0.0f, 0.0f, {O(2, -1.03f, 0.0f)}},
          {11, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, {O(2, -1.03f, 0.0f)}},
          {12, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, {O(3, -1.03f, 0.0f)}}});  // type 0: 1.085 m
  EXPECT_EQ(1, s.sbe->our_stats.cycles_have_ball());
  EXPECT_EQ(1, s.sbe->our_stats.kickabled());
}

// A pass log that can no longer be written (a full disk) is named once on
// standard error; the lines written before stay and the statistics go on.
TEST(ExactStatistics, PassLogWriteFailureIsSaidOnce) {
  Exact_Scenario s;
  s.feed_all(pass_from_9("k", false));
  ASSERT_EQ("10 1\n", s.pass_log());
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_GE(dup2(full, fileno(s.sbe->log_file)), 0);
  close(full);
  testing::internal::CaptureStderr();
  std::vector<Row> rows = pass_from_9("k", false);
  for (Row& row : rows) row.cycle += 100;
  s.feed_all(rows);
  s.feed_all(rows);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ("coach: cannot write the pass log " + s.log_path +
                ": No space left on device; the later passes are not logged\n",
            said);
  EXPECT_EQ(nullptr, s.sbe->log_file);
  EXPECT_EQ("10 1\n", s.pass_log());
  // The run is to end with a failure status.
  EXPECT_EQ(s.config.output_failures(), std::vector<std::string>{s.log_path + ": No space left on device"});
  EXPECT_EQ(5, s.sbe->our_stats.success_pass_count());  // five passes between 9 and 10
}

TEST(ExactStatistics, SummarySaysWhichModeMadeIt) {
  Exact_Scenario s;
  s.feed_all(pass_from_9("k", false));
  const std::string summary = summary_json(statistics_view(*s.sbe), s.config, s.info, 1);
  EXPECT_NE(std::string::npos, summary.find("\n  \"statistics_mode\": \"exact\",\n"));
  TSBE classic(&s.config, &s.info, &s.cycle, nullptr);
  EXPECT_EQ(std::string::npos, summary_json(classic, s.config, s.info, 0).find("statistics_mode"));
}

}  // namespace
