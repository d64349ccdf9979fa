// Test helper: small matches for the match page, written out as events the
// way the statistics export collects them.
#ifndef COACH_TEST_PAGE_FIXTURE_H
#define COACH_TEST_PAGE_FIXTURE_H

#include <cmath>
#include <string>

#include "page/page.h"

namespace page_fixture {

const float kNone = NAN;

// One event; side2 0 when nobody had the ball at its end, time2 < 0 when it
// never ended.
inline Export_Event event(const char* type, char side, int unum, int time, float x, float y, char side2 = 0,
                          int unum2 = 0, int time2 = -1, float x2 = kNone, float y2 = kNone) {
  Export_Event e{};
  e.type = type;
  e.side1 = side == 'l' ? side_left : side_right;
  e.unum1 = unum;
  e.time1 = time;
  e.mode1 = play_on;
  e.start = TPoint(x, y);
  e.has_second = side2 != 0;
  if (e.has_second) {
    e.side2 = side2 == 'l' ? side_left : side_right;
    e.unum2 = unum2;
  }
  e.ended = time2 >= 0;
  if (e.ended) {
    e.time2 = time2;
    e.end = TPoint(x2, y2);
  }
  const std::string t = type;
  e.success = (t == "pass" && e.has_second && e.side2 == e.side1) || t == "dribble" || t == "shot_goal";
  return e;
}

inline page::Team team(const char* name, Team_Side side, bool ours, int score) {
  page::Team t;
  t.name = name;
  t.side = side;
  t.ours = ours;
  t.score = score;
  return t;
}

// A whole match of 6000 cycles in the exact mode:
//  left (ours): passes 4->9, 9->4, 4->9 completed, 9 intercepted by the
//    right's 2, 7's pass ended by a stop, 7's pass still open, 5's pass to
//    himself; a dribble and a goal of 9 (cycle 405), a miss of 10;
//  right: 2->3 completed; shots caught, blocked and open; an own goal of
//    the left at cycle 2000 (no shot).
inline page::Match full_match(const char* left_name = "Home", const char* right_name = "Away") {
  page::Match m;
  m.cycles = 6000;
  m.mode = "exact";
  m.teams[0] = team(left_name, side_left, true, 1);
  m.teams[1] = team(right_name, side_right, false, 1);
  m.teams[0].got_ball = 40;
  m.teams[0].kept_and_kicked = 35;
  m.teams[0].cycles_with_ball = 311;
  m.teams[0].ball_runs = {{1, 300, 300}, {330, 340, 11}};
  m.teams[0].goal_cycles = {405};
  m.teams[1].got_ball = 30;
  m.teams[1].kept_and_kicked = 20;
  m.teams[1].cycles_with_ball = 2;
  m.teams[1].ball_runs = {{3001, 3001, 2}};
  m.teams[1].goal_cycles = {2000};
  m.events = {
      event("pass", 'l', 4, 10, -20, 10, 'l', 9, 12, -10, 10),
      event("pass", 'l', 9, 20, -10, 10, 'l', 4, 25, -20, 0),
      event("pass", 'l', 4, 30, -20, 0, 'l', 9, 33, -10, 20),
      event("pass", 'l', 9, 40, 0, 0, 'r', 2, 45, 5, 5),
      event("pass", 'r', 2, 46, 5, 5, 'r', 3, 50, 10, 0),
      event("pass", 'l', 7, 50, 10, 10, 0, 0, 55, 60, 10),
      event("dribble", 'l', 9, 60, 0, 0, 'l', 9, 65, 5, 0),
      event("pass", 'l', 5, 70, 0, -10, 'l', 5, 75, 0, -5),
      event("shot_caught", 'r', 3, 100, -30, 0, 'l', 1, 105, -50, 0),
      event("shot_blocked", 'r', 3, 110, -30, 5, 'l', 2, 112, -35, 5),
      event("shot_goal", 'l', 9, 400, 40, 0, 0, 0, 405, 52.6f, 0),
      event("shot_missed", 'l', 10, 3500, 30, 5, 0, 0, 3510, 53, 10),
      event("shot_open", 'r', 6, 5999, -20, 5),
      event("pass_open", 'l', 7, 5990, 10, 10),
  };
  return m;
}

// A match in which nothing was kicked.
inline page::Match empty_match() {
  page::Match m;
  m.cycles = 0;
  m.mode = "classic";
  m.teams[0] = team("Home", side_left, false, 0);
  m.teams[1] = team("Away", side_right, true, 0);
  return m;
}

// Team names that are markup, a script's end and bytes outside ASCII.
const char kHostileLeft[] = "</script><script>window.pwned=1</script>";
const char kHostileRight[] = "<!--<img src=x onerror=\"window.pwned=2\">&\x01\xe9'";

}  // namespace page_fixture

#endif
