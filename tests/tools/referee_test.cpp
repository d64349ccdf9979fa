// Tests of the practice match's referee: the ball over a line, goals with
// their running count and the kick-off that follows, offside, the goalie's
// catch, fouls, and the clock with half time and the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "practice_server/match.h"

namespace practice {
namespace {

// Puts a match into a chosen scene and checks what the referee makes of it, through the
// Step_Report that step() fills and the match's own mode, score, ball and clock. Most tests take
// their settings from here, let start_play bring the match to play_on, place ball and players, and
// then step. Scripted play is off, so what happens comes from the scene and the queued kicks and
// tackles; the goalie test turns it on again. A Step_Report is reused from step to step, so its
// fields are checked before the next step.
Match_Config still_players(int cycles = 6000) {
  Match_Config c;
  c.scripted = false;
  c.wait_views = 1;
  c.chatter = 0.0;
  c.cycles = cycles;
  c.seed = 5;
  return c;
}

// A match whose players stand still, in play_on after the kick-off.
void start_play(Match* m) {
  // The kick-off word comes with the very first step, so this has to be called on a fresh match. A
  // failed ASSERT here leaves only this helper, and the calling test goes on.
  Step_Report r;
  m->step(&r);
  ASSERT_EQ(r.words, std::vector<std::string>{"kick_off_l"});
  std::string word;
  ASSERT_TRUE(m->change_mode(Play_Mode{mode_play_on, 0}, &word));
  EXPECT_EQ(word, "play_on");
}

// Each ball starts just inside a line and moves fast enough to cross it in one step: y = 33.5 with
// speed 1.0 gives 34.5, beyond the side line at 34. Sides are 0 for left and 1 for right, matching
// the _l and _r endings.
TEST(Referee, BallOverALine) {
  struct Case {
    const char* name;
    Vec2 pos;
    Vec2 vel;
    int last_side;
    const char* word;
    Mode_Kind kind;
    int side;
    Vec2 placed;
  };
  // Over a side line the restart goes to the side that did not touch the ball last. Over a goal
  // line it depends on whose line it is: the left side last at the right end gives goal_kick_r,
  // the right side last there gives corner_kick_l. The corner lies on the half where the ball went
  // out, so y = -20 leads to y = -33.
  const Case cases[] = {
      {"side line, left touched last", Vec2(10, 33.5), Vec2(0, 1.0), 0, "kick_in_r", mode_kick_in, 1, Vec2(10, 34)},
      {"side line, right touched last", Vec2(-20, -33.6), Vec2(0, -1.0), 1, "kick_in_l", mode_kick_in, 0,
       Vec2(-20, -34)},
      {"goal line wide, attacker last", Vec2(52, 12), Vec2(1.5, 0), 0, "goal_kick_r", mode_goal_kick, 1,
       Vec2(47, 9.16)},
      {"goal line wide, defender last", Vec2(52, -20), Vec2(1.5, 0), 1, "corner_kick_l", mode_corner_kick, 0,
       Vec2(51.5, -33)},
      {"own goal line wide", Vec2(-52, 15), Vec2(-1.5, 0), 0, "corner_kick_r", mode_corner_kick, 1, Vec2(-51.5, 33)},
  };
  for (const Case& c : cases) {
    // A new match for each row keeps the mode and last touch of one row out of the next.
    Match m(still_players());
    start_play(&m);
    m.place_ball(c.pos, c.vel);
    // The ball was placed and not kicked, so the side that touched it last has to be set by hand
    // before the step.
    m.set_last_kick(c.last_side, 5);
    Step_Report r;
    m.step(&r);
    ASSERT_EQ(r.words.size(), 1u) << c.name;
    EXPECT_EQ(r.words[0], c.word) << c.name;
    EXPECT_TRUE(r.out) << c.name;
    EXPECT_EQ(m.mode().kind, c.kind) << c.name;
    EXPECT_EQ(m.mode().side, c.side) << c.name;
    // A rolling ball gets up to 5 % of its speed as noise each step, which
    // moves the point where it crosses the line a little.
    EXPECT_NEAR(m.ball().pos.x, c.placed.x, 0.06) << c.name;
    EXPECT_NEAR(m.ball().pos.y, c.placed.y, 0.06) << c.name;
    // The position needs a tolerance but the speed does not: the ball is put down at rest.
    EXPECT_EQ(m.ball().vel.length(), 0.0) << c.name;
  }
}

// All three shots share one match, so the score and the number in the goal word carry over:
// goal_l_1, goal_l_2, then goal_r_1 at 2:1.
TEST(Referee, GoalCountsAndTheConcedingSideKicksOff) {
  Match m(still_players());
  start_play(&m);
  struct Shot {
    Vec2 pos;
    Vec2 vel;
    int side;
    const char* goal_word;
    const char* kick_off_word;
    int left;
    int right;
  };
  // Each shot crosses the goal line between the posts in a single step, for example from (52, 1)
  // to about (53.5, 1.2). The last two numbers are the score after that goal.
  const Shot shots[] = {
      {Vec2(52, 1), Vec2(1.5, 0.2), 0, "goal_l_1", "kick_off_r", 1, 0},
      {Vec2(51, -6), Vec2(2.0, 0), 0, "goal_l_2", "kick_off_r", 2, 0},
      {Vec2(-51.5, 6.5), Vec2(-1.5, 0), 1, "goal_r_1", "kick_off_l", 2, 1},
  };
  for (const Shot& s : shots) {
    m.place_ball(s.pos, s.vel);
    m.set_last_kick(s.side, 9);
    Step_Report r;
    m.step(&r);
    ASSERT_EQ(r.words, std::vector<std::string>{s.goal_word});
    EXPECT_TRUE(r.goal);
    EXPECT_EQ(r.goal_side, s.side);
    EXPECT_EQ(m.score(0), s.left);
    EXPECT_EQ(m.score(1), s.right);
    // Time stands still while the players come back; then the kick-off.
    const int time = m.time();
    std::vector<std::string> words;
    int stopped = 0;
    // Ends at the first step that brings a word; the bound of 1000 keeps the test from hanging if
    // none comes. The step with the kick-off word is counted too, so goal_views includes it.
    while (words.empty() && stopped < 1000) {
      m.step(&r);
      EXPECT_TRUE(r.stopped_views);
      EXPECT_EQ(m.time(), time);
      words = r.words;
      ++stopped;
    }
    EXPECT_EQ(stopped, m.config().goal_views);
    EXPECT_EQ(words, std::vector<std::string>{s.kick_off_word});
    EXPECT_EQ(m.ball().pos.length(), 0.0);
    std::string word;
    // Back to open play, or the next shot would start in the kick-off mode.
    m.change_mode(Play_Mode{mode_play_on, 0}, &word);
  }
}

TEST(Referee, GoalieCatchesThenFreeKick) {
  Match_Config c = still_players();
  c.scripted = true;  // the goalie's catch is his own doing
  Match m(c);
  start_play(&m);
  // Read after start_play and just before the ball is placed, since scripted players may have
  // moved. The ball then rests about 0.82 m from him, last touched by the other side.
  const Vec2 keeper = m.player(1, 1).pos;
  m.place_ball(keeper + Vec2(-0.8, 0.2), Vec2());
  m.set_last_kick(0, 10);
  Step_Report r;
  m.step(&r);
  ASSERT_TRUE(r.caught);
  EXPECT_EQ(r.words, std::vector<std::string>{"goalie_catch_ball_r"});
  // The catch and the free kick are reported by two successive steps, one word each.
  m.step(&r);
  EXPECT_EQ(r.words, std::vector<std::string>{"free_kick_r"});
  EXPECT_EQ(m.mode().kind, mode_free_kick);
  EXPECT_EQ(m.mode().side, 1);
}

TEST(Referee, OffsideThenFreeKickOfTheOtherSide) {
  Match m(still_players());
  start_play(&m);
  // Right team deep at x <= 20 except its goalie; left 9 beyond them.
  for (int unum = 2; unum <= 11; ++unum) m.place_player(1, unum, Vec2(20.0, -27.0 + 5.0 * unum), 180.0, Vec2());
  // With the ball at x = 10 and the right team's field players at x = 20, only the goalie can be
  // deeper than left 9 at x = 30. Left 8 stands 0.4 m behind the ball to play it forward along y =
  // 0.
  m.place_player(0, 9, Vec2(30.0, 0.0), 0.0, Vec2());
  m.place_player(0, 8, Vec2(9.6, 0.0), 0.0, Vec2());
  m.place_ball(Vec2(10.0, 0.0), Vec2());
  m.queue_kick(0, 8, Vec2(2.0, 0.0));
  Step_Report r;
  bool called = false;
  // Stops on the step that calls offside, so r still holds that step's word and player number for
  // the checks below.
  for (int i = 0; i < 40 && !called; ++i) {
    m.step(&r);
    called = r.offside;
  }
  ASSERT_TRUE(called);
  EXPECT_EQ(r.words, std::vector<std::string>{"offside_l"});
  EXPECT_EQ(r.offside_unum, 9);
  std::vector<std::string> words;
  for (int i = 0; i < 1000 && words.empty(); ++i) {
    m.step(&r);
    words = r.words;
  }
  EXPECT_EQ(words, std::vector<std::string>{"free_kick_r"});
}

TEST(Referee, FoulThenFreeKickOfTheOtherSideWhereTheTacklerStood) {
  Match m(still_players());
  start_play(&m);
  m.place_player(0, 7, Vec2(10.0, 5.0), 0.0, Vec2());
  m.place_ball(Vec2(10.5, 5.0), Vec2());
  // Right 6 faces left 7 from the far side of the ball, 1.5 m from it. The true passed to
  // queue_tackle makes this a foul; the next test passes false.
  m.place_player(1, 6, Vec2(12.0, 5.0), 180.0, Vec2());
  m.queue_tackle(1, 6, true);
  Step_Report r;
  const int before = m.time();
  m.step(&r);
  ASSERT_TRUE(r.tackled);
  EXPECT_TRUE(r.foul);
  EXPECT_FALSE(r.kick.happened);
  // An ASSERT, because words[0] is read next. Only the first word is compared, so others may
  // follow it.
  ASSERT_FALSE(r.words.empty());
  EXPECT_EQ(r.words[0], "foul_charge_r");
  EXPECT_EQ(m.time(), before);  // time stands still from the foul on
  EXPECT_GT(m.player(1, 6).tackle_left, 0);
  std::vector<std::string> words;
  int stopped = 0;
  for (int i = 0; i < 100 && words.empty(); ++i) {
    m.step(&r);
    if (r.stopped_views) ++stopped;
    words = r.words;
  }
  EXPECT_EQ(words, std::vector<std::string>{"free_kick_l"});
  // Counts the stopped steps after the one with the foul, up to the step that brings the free
  // kick.
  EXPECT_EQ(stopped, 30);
  EXPECT_EQ(m.time(), before);
  // The ball has moved from x = 10.5 to the tackler's place at x = 12.
  EXPECT_NEAR(m.ball().pos.x, 12.0, 1e-9);
  EXPECT_NEAR(m.ball().pos.y, 5.0, 1e-9);
}

TEST(Referee, TackleWithoutFoulReachesTheBall) {
  Match m(still_players());
  start_play(&m);
  m.place_player(0, 7, Vec2(10.0, 5.0), 0.0, Vec2());
  m.place_ball(Vec2(10.5, 5.0), Vec2());
  m.place_player(1, 6, Vec2(12.2, 5.0), 180.0, Vec2());  // 1.7 m: beyond a kick, within a tackle
  m.queue_tackle(1, 6, false);
  Step_Report r;
  m.step(&r);
  EXPECT_TRUE(r.tackled);
  EXPECT_FALSE(r.foul);
  ASSERT_TRUE(r.kick.happened);
  // The intent is a C string, so EXPECT_STREQ compares the text where EXPECT_EQ would compare
  // pointers.
  EXPECT_STREQ(r.kick.intent, "tackle");
  EXPECT_EQ(r.kick.side, 1);
  EXPECT_GT(m.ball().vel.length(), 0.5);
  EXPECT_TRUE(r.words.empty());
}

TEST(Referee, HalfTimeAndTheEnd) {
  Match m(still_players(10));
  std::vector<std::string> words;
  Step_Report r;
  // Takes more than ten steps for ten cycles, because the clock does not advance on stopped steps.
  // The words of all steps are gathered in order, so a missing, extra or misplaced one fails the
  // comparison.
  for (int i = 0; i < 10000 && !m.finished(); ++i) {
    m.step(&r);
    words.insert(words.end(), r.words.begin(), r.words.end());
  }
  ASSERT_TRUE(m.finished());
  EXPECT_EQ(m.time(), 10);
  const std::vector<std::string> expected = {"kick_off_l", "half_time", "before_kick_off", "kick_off_r", "time_up",
                                             "time_over"};
  EXPECT_EQ(words, expected);
  // A step after the end must change nothing: no new word, and the clock stays at 10.
  m.step(&r);
  EXPECT_TRUE(r.words.empty());
  EXPECT_EQ(m.time(), 10);
}

TEST(Referee, PlayModeWords) {
  // Only goal words use the score: a goal of side 1 takes score[1] and gives goal_r_3.
  // before_kick_off drops the side it is given.
  const int score[2] = {2, 3};
  EXPECT_EQ(play_mode_word(Play_Mode{mode_goal, 1}, score), "goal_r_3");
  EXPECT_EQ(play_mode_word(Play_Mode{mode_goalie_catch, 0}, score), "goalie_catch_ball_l");
  EXPECT_EQ(play_mode_word(Play_Mode{mode_before_kick_off, 1}, score), "before_kick_off");
  struct Case {
    const char* word;
    bool known;
    Mode_Kind kind;
    int side;
  };
  // The trainer may not set a goal, and a kick-in needs a valid side ending. In the rows marked
  // false the kind and side are fillers and are not compared.
  const Case cases[] = {{"kick_in_r", true, mode_kick_in, 1},   {"play_on", true, mode_play_on, 0},
                        {"free_kick_l", true, mode_free_kick, 0}, {"goal_l_1", false, mode_play_on, 0},
                        {"kick_in_x", false, mode_play_on, 0},  {"kick_in", false, mode_play_on, 0}};
  for (const Case& c : cases) {
    Play_Mode mode;
    EXPECT_EQ(trainer_play_mode(c.word, std::string(c.word).size(), &mode), c.known) << c.word;
    if (c.known) {
      EXPECT_EQ(mode.kind, c.kind) << c.word;
      EXPECT_EQ(mode.side, c.side) << c.word;
    }
  }
}

}  // namespace
}  // namespace practice
