// A match's figures, worked out in one place for the match page and the
// tournament index: each team's passes, dribbles and shots from the events
// the statistics kept, its possession, and the counts read from the game log.
#ifndef KOLVADO_FIGURES_FIGURES_H
#define KOLVADO_FIGURES_FIGURES_H

#include <string>
#include <vector>

#include "figures/counts.h"
#include "sbe/export.h"

namespace figures {

// The one definition of a pass, as the page and the docs say it: every
// pass and pass_open row of the team in events.csv, i.e. every kick of the
// ball to another player of either team, ended when play stopped or still
// under way at the end (a kick after which the same player had the ball
// again is a dribble).
extern const char kPassDefinition[];

struct Team_Figures {
  std::string name;
  int goals = 0;
  int passes = 0;
  int passes_completed = 0;    // a teammate had the ball next
  int passes_intercepted = 0;  // a player of the other team had it next
  int passes_stopped = 0;      // play stopped before anybody had it
  int passes_open = 0;         // still under way at the end, or replaced by another kick
  int interceptions = 0;       // the other team's passes this team intercepted
  int dribbles = 0;
  int shots = 0;
  int shots_goal = 0;
  int shots_caught = 0;
  int shots_blocked = 0;  // the exact statistics only
  int shots_missed = 0;
  int shots_offside = 0;
  int shots_stopped = 0;  // the exact statistics only
  int shots_open = 0;
  int possession_cycles = 0;  // cycles of play on with the ball at a field player's feet, the team alone
  int counts[kCounts] = {};   // from the game log, when there is one
  // Any other end of a shot than goal, caught, missed, offside: blocked,
  // stopped otherwise or still open.
  int shots_other() const { return shots_blocked + shots_stopped + shots_open; }
};

// The figures of the team on side from the events (collect_events); name,
// goals, possession and counts are the caller's.
Team_Figures team_figures(const std::vector<Export_Event>& events, Team_Side side);

// A team's share of both teams' possession cycles in [0, 1]; 0 when
// neither had the ball.
double possession_share(int own, int other);

}  // namespace figures

#endif
