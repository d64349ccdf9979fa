// A scripted stretch of a match for the fault tests: the kick-off, then a
// chain of passes of both teams with the ball rolling as the server rolls it
// (position plus velocity, velocity times 0.94 each cycle), an interception
// or two and a goal, as the server's own texts, one step per cycle. It also
// keeps what really happened: every pass with the cycle it ended in.
#ifndef COACH_TEST_FAULTS_PASSAGE_H
#define COACH_TEST_FAULTS_PASSAGE_H

#include <cmath>
#include <string>
#include <vector>

#include "view_builder.h"

namespace passage {

// One cycle: the referee words heard before the view, then the view.
struct Step {
  int cycle;
  std::vector<std::string> referee;
  std::string view;
};

// A pass as it happened.
struct True_Pass {
  bool ours;        // kicked by our team
  int end_step;     // index of the step in which the receiver has the ball
  bool reached_ours;
};

struct Script {
  std::vector<Step> steps;
  std::vector<True_Pass> passes;
  // Passes of our team that ended in steps before step (the pass log's
  // lines written by then).
  int our_passes_before(int step) const {
    int n = 0;
    for (const True_Pass& p : passes) n += p.ours && p.end_step < step ? 1 : 0;
    return n;
  }
};

// Where everybody stands: ours on the left, theirs mirrored; nobody moves
// but the ball, so every lane between two players of a pass is clear.
struct Spot {
  bool ours;
  int unum;
  float x, y;
};
const Spot kSpots[] = {
    {true, 1, -50, 0},   {true, 2, -35, -20}, {true, 3, -35, 20},  {true, 4, -25, -5},  {true, 5, -20, 12},
    {true, 6, -10, -22}, {true, 7, -5, 25},   {true, 8, 5, -8},    {true, 9, 12, 14},   {true, 10, 25, -18},
    {true, 11, 36, 4},   {false, 1, 50, 0},   {false, 2, 35, 27},  {false, 3, 33, -25}, {false, 4, 24, 6},
    {false, 5, 14, 2}, {false, 6, 8, 24},   {false, 7, -3, 4},   {false, 8, -14, -13}, {false, 9, -17, 28},
    {false, 10, -29, 8}, {false, 11, -40, -10},
};

inline const Spot& spot(bool ours, int unum) {
  for (const Spot& s : kSpots)
    if (s.ours == ours && s.unum == unum) return s;
  return kSpots[0];
}

struct Kick {
  bool ours;
  int from;
  bool to_ours;
  int to;  // 0: a shot at the right goal
};

// The passage: our passes forward, one lost to them, their passes, a ball
// won back, a shot and a goal, then the same again from their kick-off.
const Kick kKicks[] = {
    {true, 4, true, 5},    {true, 5, true, 9},    {true, 9, true, 8},    {true, 8, false, 4},  // lost
    {false, 4, false, 5},  {false, 5, false, 7},  {false, 7, true, 4},                         // won back
    {true, 4, true, 6},    {true, 6, true, 8},    {true, 8, true, 10},   {true, 10, true, 11},
    {true, 11, true, 0},                                                                    // goal
    {false, 7, false, 8},  {false, 8, false, 11}, {false, 11, false, 10}, {false, 10, true, 2},
    {true, 2, true, 4},    {true, 4, true, 5},    {true, 5, true, 7},    {true, 7, false, 6},
    {false, 6, false, 4},  {false, 4, false, 2},  {false, 2, true, 11},  {true, 11, true, 10},
};

inline std::vector<View_Player> everybody() {
  std::vector<View_Player> players;
  for (const Spot& s : kSpots) players.push_back(View_Player{s.ours, s.unum, s.x, s.y, s.unum == 1});
  return players;
}

inline Script make_script() {
  Script script;
  const std::vector<View_Player> players = everybody();
  int cycle = 0;
  float bx = 0, by = 0, vx = 0, vy = 0;
  auto step = [&](std::vector<std::string> words) {
    View_Row row{cycle, nullptr, bx, by, vx, vy, players};
    script.steps.push_back(Step{cycle, std::move(words), view_builder::global_view(row)});
  };
  // Before the kick-off: views of cycle 0, then the kick-off and play on.
  for (int i = 0; i < 3; ++i) step({});
  step({"kick_off_l"});
  step({"play_on"});

  // The ball at a holder's feet, a little in front of him.
  auto hold = [&](const Spot& s, int cycles) {
    for (int i = 0; i < cycles; ++i) {
      ++cycle;
      bx = s.x + 0.3f;
      by = s.y;
      vx = vy = 0;
      step({});
    }
  };
  hold(spot(true, 4), 3);
  for (const Kick& k : kKicks) {
    const Spot& from = spot(k.ours, k.from);
    const float tx = k.to == 0 ? 53.5f : spot(k.to_ours, k.to).x;
    const float ty = k.to == 0 ? 1.0f : spot(k.to_ours, k.to).y;
    const float dx = tx - bx;
    const float dy = ty - by;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Fast enough to get there, capped as the server caps it.
    float speed = d * 0.09f;
    if (speed > 2.7f) speed = 2.7f;
    vx = dx / d * speed;
    vy = dy / d * speed;
    // Rolls until the receiver can reach it (or it crosses the goal line).
    for (int i = 0; i < 200; ++i) {
      ++cycle;
      bx += vx;
      by += vy;
      vx *= 0.94f;
      vy *= 0.94f;
      if (k.to == 0 && bx > 52.6f) break;
      if (k.to != 0) {
        const float rx = bx - tx;
        const float ry = by - ty;
        if (rx * rx + ry * ry < 0.8f * 0.8f) break;
      }
      step({});
    }
    (void)from;
    if (k.to == 0) {
      step({});
      // The goal, and their kick-off with the ball on the centre spot.
      bx = by = vx = vy = 0;
      step({"goal_l_1", "kick_off_r"});
      step({});
      step({"play_on"});
      hold(spot(false, 7), 3);
      continue;
    }
    step({});
    script.passes.push_back(True_Pass{k.ours, static_cast<int>(script.steps.size()) - 1, k.to_ours});
    hold(spot(k.to_ours, k.to), 3);
  }
  return script;
}

}  // namespace passage

#endif
