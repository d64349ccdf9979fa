// A match's figures from the statistics' events.
#include "figures/figures.h"

#include <cstring>

namespace figures {

namespace {

// The whole type must match, so "pass" does not also take in "pass_open".
bool is(const Export_Event& e, const char* type) { return std::strcmp(e.type, type) == 0; }

}  // namespace

const char kPassDefinition[] =
    "every kick of the ball that went to another player of either team, ended when play stopped, or was still "
    "under way at the end (a kick after which the same player had the ball again is a dribble): the team's pass "
    "and pass_open rows of events.csv";

Team_Figures team_figures(const std::vector<Export_Event>& events, Team_Side side) {
  Team_Figures f;
  for (const Export_Event& e : events) {
    // Tested before the side filter below, because an intercepted pass is filed under the passer's
    // side1 and this team appears only as side2.
    if (is(e, "pass") && !e.success && e.has_second && e.side2 != e.side1 && e.side2 == side) ++f.interceptions;
    if (e.side1 != side) continue;
    if (is(e, "pass") || is(e, "pass_open")) {
      ++f.passes;
      // Exactly one of four counters rises per pass, so they add up to passes; a failed pass whose
      // second player is a teammate lands in passes_stopped.
      if (is(e, "pass_open"))
        ++f.passes_open;
      else if (e.success && e.has_second && e.side2 == e.side1)
        ++f.passes_completed;
      else if (e.has_second && e.side2 != e.side1)
        ++f.passes_intercepted;
      else
        ++f.passes_stopped;
    } else if (is(e, "dribble")) {
      ++f.dribbles;
    } else if (std::strncmp(e.type, "shot_", 5) == 0) {
      // Any type with the shot_ prefix counts here, and an ending not named below falls to
      // shots_open, so the outcomes still sum to shots.
      ++f.shots;
      if (is(e, "shot_goal"))
        ++f.shots_goal;
      else if (is(e, "shot_caught"))
        ++f.shots_caught;
      else if (is(e, "shot_blocked"))
        ++f.shots_blocked;
      else if (is(e, "shot_missed"))
        ++f.shots_missed;
      else if (is(e, "shot_offside"))
        ++f.shots_offside;
      else if (is(e, "shot_stopped"))
        ++f.shots_stopped;
      else
        ++f.shots_open;
    }
  }
  return f;
}

double possession_share(int own, int other) {
  // Keeps 0 / 0 from giving a NaN; otherwise 300 against 100 cycles gives 0.75.
  if (own + other <= 0) return 0.0;
  return static_cast<double>(own) / static_cast<double>(own + other);
}

}  // namespace figures
