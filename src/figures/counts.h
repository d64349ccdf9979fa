// The counts of a match read exactly from its game log (the referee's play
// modes, the players' command counters and state flags), for both teams and
// every player, by name. Plain numbers: filled by the game log's truth, read
// by the export, the page and the tournament index.
#ifndef KOLVADO_FIGURES_COUNTS_H
#define KOLVADO_FIGURES_COUNTS_H

#include <cstddef>

namespace figures {

// Every count, in the order of the tables; those marked per_player are also
// kept for each player (the team's is then the sum of its players').
struct Count_Name {
  const char* name;
  bool per_player;
  const char* definition;  // what it counts, for the docs and the page
};

enum Count {
  count_tackles,
  count_tackles_won,
  count_tackles_lost,
  count_fouls,
  count_yellow_cards,
  count_red_cards,
  count_offsides,
  count_corners,
  count_free_kicks,
  count_indirect_free_kicks,
  count_kick_ins,
  count_goal_kicks,
  count_penalties,
  count_passes_forward,
  count_passes_back,
  count_passes_sideways,
  count_passes_final_third,
  count_passes_penalty_area,
  count_penalty_area_entries,
  count_possession_own_third,
  count_possession_middle_third,
  count_possession_final_third,
  kCounts
};

inline constexpr Count_Name kCountNames[kCounts] = {
    {"tackles", true, "tackles made (the player's tackle counter rose), whatever they reached"},
    {"tackles_won", true, "of those, the ones after which the next touch of the ball by one team was the tackler's team's"},
    {"tackles_lost", true, "the others: an opponent touched it next, or nobody did before the end"},
    {"fouls", false, "fouls the referee called on the team (the play mode turned to foul_charge of its side)"},
    {"yellow_cards", true, "yellow cards shown (the player's yellow card flag turned on)"},
    {"red_cards", true, "red cards shown (the player's red card flag turned on)"},
    {"offsides", false, "times the team was called offside (the play mode turned to offside of its side)"},
    {"corners", false, "corner kicks awarded to the team"},
    {"free_kicks", false, "free kicks awarded to the team (free_kick, indirect ones apart)"},
    {"indirect_free_kicks", false, "indirect free kicks awarded to the team"},
    {"kick_ins", false, "kick-ins awarded to the team"},
    {"goal_kicks", false, "goal kicks awarded to the team"},
    {"penalties", false, "penalty kicks awarded to the team (penalty_kick, or a shoot-out's penalty_setup, of its side)"},
    {"passes_forward", true, "passes that moved the ball within 45 degrees of straight towards the opponents' goal line"},
    {"passes_back", true, "passes that moved the ball within 45 degrees of straight towards the team's own goal line"},
    {"passes_sideways", true, "the other passes (exactly 45 degrees, or the ball where it started)"},
    {"passes_final_third", true, "completed passes that ended in the opponents' third of the pitch from a start outside it"},
    {"passes_penalty_area", true, "completed passes that ended in the opponents' penalty area from a start outside it"},
    {"penalty_area_entries", true, "times the ball came to a player of the team inside the opponents' penalty area "
                                   "(not so the cycle before)"},
    {"possession_own_third", false, "cycles with the ball (as possession counts them) in the team's own third"},
    {"possession_middle_third", false, "cycles with the ball in the middle third"},
    {"possession_final_third", false, "cycles with the ball in the opponents' third"},
};

const int kCountPlayers = 11;

// The zones of a team's heat map: the pitch in kZoneColumns along its length
// by kZoneRows across, seen with the team attacking to the right (for the
// right-hand team both x and y turned over), column 0 at its own goal line,
// row 0 at the monitor's top for the left-hand team. Zone of a point:
// zone_of(x, y) in the global frame of the server.
const int kZoneColumns = 12;
const int kZoneRows = 8;
const int kZones = kZoneColumns * kZoneRows;

// The zone (row * kZoneColumns + column) of the ball at (x, y) in the
// server's global frame for the team on side (0 left, 1 right); a point
// off the pitch falls in the nearest zone.
inline int zone_of(double x, double y, int side) {
  if (side != 0) {
    x = -x;
    y = -y;
  }
  int column = static_cast<int>((x + 52.5) / (105.0 / kZoneColumns));
  int row = static_cast<int>((y + 34.0) / (68.0 / kZoneRows));
  if (!(column >= 0)) column = 0;  // also a NaN
  if (column >= kZoneColumns) column = kZoneColumns - 1;
  if (!(row >= 0)) row = 0;
  if (row >= kZoneRows) row = kZoneRows - 1;
  return row * kZoneColumns + column;
}

struct Log_Counts {
  bool present = false;  // filled from a game log (a live run has none)
  int team[2][kCounts] = {};
  int player[2][kCountPlayers][kCounts] = {};
  // The player types each player played, one bit per type id (0 to 31).
  unsigned types[2][kCountPlayers] = {};
  // Each team's cycles with the ball (as possession counts them) by zone of
  // the ball (zone_of): its heat map.
  int zones[2][kZones] = {};
};

}  // namespace figures

#endif
