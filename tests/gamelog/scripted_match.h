// A scripted match as a game log: a kick-off, a completed pass, a shot that
// scores, the other team's kick-off, a pass that their own goalie catches
// after it left the kicker, a new half, and the end. Each step is one show.
#ifndef TESTS_GAMELOG_SCRIPTED_MATCH_H
#define TESTS_GAMELOG_SCRIPTED_MATCH_H

#include "log_fixture.h"

namespace log_fixture {

inline std::string scripted_match() {
  using P = Player;
  std::string t = header();
  auto add = [&t](const std::string& line) { t += line + "\n"; };
  // Home (left): goalie 1, 2 takes the kick-off (type 1), 3 up front.
  // Away (right): goalie 1, 2.
  auto players = [](double l2x, double l2y, int l2k, double l3x, int l3k, double r2x, int r2k, int r1c,
                    unsigned r1state) {
    return std::vector<P>{P{'l', 1, -50, 0, 0x9}, P{'l', 2, l2x, l2y, 0x1, l2k, 0, 0, 1},
                          P{'l', 3, l3x, 2, 0x1, l3k}, P{'r', 1, 50, 0, r1state, 0, r1c},
                          P{'r', 2, r2x, 0, 0x1, r2k}};
  };
  add("(playmode 1 kick_off_l)");
  add("(team 1 Home Away 0 0)");
  add(show_line(1, 0, 0, 0, 0, players(-0.5, 0, 0, 40, 0, 10, 0, 0, 0x9)));
  add("(playmode 2 play_on)");
  // 2 passes to 3 (the kick moved the ball of show 1).
  add(show_line(2, 2, 0.1, 1.8, 0.1, players(-0.5, 0, 1, 40, 0, 10, 0, 0, 0x9)));
  add(show_line(3, 20, 1, 1.7, 0.1, players(-0.5, 0, 1, 40, 0, 10, 0, 0, 0x9)));
  add(show_line(4, 39.5, 2, 0.5, 0, players(-0.5, 0, 1, 40, 0, 10, 0, 0, 0x9)));
  // 3 shoots from (39.5, 2) straight at the goal.
  add(show_line(5, 42, 2, 2.5, 0, players(-0.5, 0, 1, 40, 1, 10, 0, 0, 0x9)));
  add(show_line(6, 50, 1.5, 2.3, 0, players(-0.5, 0, 1, 40, 1, 10, 0, 0, 0x9)));
  add("(playmode 7 goal_l)");
  add("(team 7 Home Away 1 0)");
  add(show_line(7, 53, 1.5, 0, 0, players(-0.5, 0, 1, 40, 1, 10, 0, 0, 0x9)));
  add(show_line(7, 53, 1.5, 0, 0, players(-0.5, 0, 1, 40, 1, 10, 0, 0, 0x9)));
  add("(playmode 8 kick_off_r)");
  add(show_line(8, 0, 0, 0, 0, players(-20, 0, 1, 40, 1, 0.5, 0, 0, 0x9)));
  add("(playmode 9 play_on)");
  // Away 2 plays the ball back towards its own goalie, who catches it.
  add(show_line(9, 2, 0, 2, 0, players(-20, 0, 1, 40, 1, 0.5, 1, 0, 0x9)));
  add(show_line(10, 30, 0, 2, 0, players(-20, 0, 1, 40, 1, 0.5, 1, 0, 0x9)));
  add(show_line(11, 49.5, 0, 1, 0, players(-20, 0, 1, 40, 1, 0.5, 1, 0, 0x9)));
  add("(playmode 12 free_kick_r)");
  add(show_line(12, 49.6, 0, 0, 0, players(-20, 0, 1, 40, 1, 0.5, 1, 1, 0x19)));
  add("(playmode 13 play_on)");
  add(show_line(13, 45, 0, -1, 0, players(-20, 0, 1, 40, 1, 5, 1, 1, 0x9)));
  // The second half: its kick-off follows open play.
  add("(playmode 301 kick_off_l)");
  add(show_line(301, 0, 0, 0, 0, players(-0.5, 0, 1, 40, 1, 10, 1, 1, 0x9)));
  add("(playmode 600 time_over)");
  add(show_line(600, 0, 0, 0, 0, players(-0.5, 0, 1, 40, 1, 10, 1, 1, 0x9)));
  add("(msg 600 1 \"(result 202612181929 Home_1-vs-Away_0)\")");
  add("(team 600 Home Away 1 0)");
  return t;
}

}  // namespace log_fixture

#endif
