// Test helper: turns a scenario written as data (cycle, referee word, ball,
// players) into the server's own texts (global view, referee hear message,
// init reply), or fills the world state with it directly. Header only.
#ifndef COACH_TEST_VIEW_BUILDER_H
#define COACH_TEST_VIEW_BUILDER_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "parser/types.h"

// One player in a view. ours: of the team named by the team_name setting.
struct View_Player {
  bool ours;
  int unum;
  float x;
  float y;
  bool goalie = false;
};

// One cycle of a scenario: the referee word heard before the view (none when
// null), then the global view itself.
struct View_Row {
  int cycle;
  const char* referee;
  float bx, by;    // ball position
  float bvx, bvy;  // ball velocity
  std::vector<View_Player> players;
};

namespace view_builder {

// A float as the server prints it closely enough that it reads back exactly.
inline std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

// (see_global 1371 ((g r) 52.5 0) ((g l) -52.5 0) ((b) -12.05 4.33 0.81 -0.05)
//  ((p "Kolvado" 1 goalie) -49.9 0.21 0 0 91 -40) ((p "Opponent" 2) 30.4 -8.1 0 0 -12 35))
inline std::string global_view(const View_Row& row, const char* our_name = "Kolvado",
                               const char* their_name = "Opponent") {
  std::string text = "(see_global " + std::to_string(row.cycle) + " ((g r) 52.5 0) ((g l) -52.5 0) ((b) " +
                     number(row.bx) + " " + number(row.by) + " " + number(row.bvx) + " " + number(row.bvy) + ")";
  for (const View_Player& p : row.players) {
    text += " ((p \"";
    text += p.ours ? our_name : their_name;
    text += "\" " + std::to_string(p.unum) + (p.goalie ? " goalie" : "") + ") " + number(p.x) + " " + number(p.y) +
            " 0 0 0 0)";
  }
  return text + ")";
}

// (hear 1180 referee goal_l_1)
inline std::string referee(int cycle, const char* word) {
  return "(hear " + std::to_string(cycle) + " referee " + word + ")";
}

// (init l ok) / (init r ok)
inline std::string init_reply(Team_Side side) { return side == side_left ? "(init l ok)" : "(init r ok)"; }

// ---- direct fill: what the parser makes of the same texts ----

struct Referee_Word {
  const char* word;
  bool prefix;  // matches every word that begins with it
  Play_Mode mode;
  Referee_Event event;
};

inline const Referee_Word* find_referee_word(const char* word) {
  static const Referee_Word kWords[] = {
      {"before_kick_off", false, before_kick_off, no_event},
      {"corner_kick_l", false, corner_kick_l, no_event},
      {"corner_kick_r", false, corner_kick_r, no_event},
      {"free_kick_l", false, free_kick_l, no_event},
      {"free_kick_r", false, free_kick_r, no_event},
      {"goal_kick_l", false, goal_kick_l, no_event},
      {"goal_kick_r", false, goal_kick_r, no_event},
      {"kick_in_l", false, kick_in_l, no_event},
      {"kick_in_r", false, kick_in_r, no_event},
      {"kick_off_l", false, kick_off_l, no_event},
      {"kick_off_r", false, kick_off_r, no_event},
      {"play_on", false, play_on, no_event},
      {"time_over", false, time_over, no_event},
      {"foul_l", false, other_mode, foul_l},
      {"foul_r", false, other_mode, foul_r},
      {"offside_l", false, other_mode, offside_l},
      {"offside_r", false, other_mode, offside_r},
      {"goalie_catch_ball_l", false, other_mode, goalie_catch_ball_l},
      {"goalie_catch_ball_r", false, other_mode, goalie_catch_ball_r},
      {"goal_l", true, other_mode, goal_l},
      {"goal_r", true, other_mode, goal_r},
      {"half_time", false, other_mode, half_time},
      {"time_up", false, other_mode, time_up},
  };
  for (const Referee_Word& w : kWords) {
    const bool match = w.prefix ? std::strncmp(word, w.word, std::strlen(w.word)) == 0 : std::strcmp(word, w.word) == 0;
    if (match) return &w;
  }
  return nullptr;
}

// Play mode and event of a referee word (scores are not kept here).
inline void fill_referee(const char* word, TInfo* info) {
  const Referee_Word* w = find_referee_word(word);
  if (w == nullptr) return;
  info->play_mode = w->mode;
  info->prev_referee_event = info->referee_event;
  info->referee_event = w->event;
}

// The view: every player entry and the ball's position cleared, then filled.
inline void fill_view(const View_Row& row, TInfo* info, int* cycle) {
  for (int i = 1; i <= 11; ++i) {
    info->teammates[i].clear();
    info->opponents[i].clear();
  }
  info->message_kind = kMessageVisual;
  *cycle = row.cycle;
  info->ball.pos = TPoint(row.bx, row.by);
  info->ball.vel = TPoint(row.bvx, row.bvy);
  for (const View_Player& p : row.players) {
    if (p.unum < 1 || p.unum > 11) continue;
    World_Player_Info& entry = p.ours ? info->teammates[p.unum] : info->opponents[p.unum];
    entry.unum = p.unum;
    entry.pos = TPoint(p.x, p.y);
    entry.seen = true;
    entry.goalie = p.goalie;
    if (p.goalie) (p.ours ? info->our_goalie : info->their_goalie) = p.unum;
  }
}

}  // namespace view_builder

#endif
