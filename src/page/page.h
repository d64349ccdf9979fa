// The match page: one HTML file that needs nothing beside it (no script or
// style file, nothing fetched). Its tables (the key figures of both teams,
// the players) are plain HTML; its pictures (possession over the match, the
// timeline of goals and shots, each team's pass network and ball play) are
// drawn in the browser by a small script inside the page, from the match's
// data embedded in it as JSON.
#ifndef KOLVADO_PAGE_PAGE_H
#define KOLVADO_PAGE_PAGE_H

#include <string>
#include <vector>

#include "figures/figures.h"
#include "figures/team_colour.h"
#include "sbe/export.h"
#include "sbe/sbe_records.h"

namespace page {

struct Team {
  std::string name;  // as the server wrote it; escaped where it is written
  Team_Side side = side_left;
  bool ours = false;
  int score = 0;
  int got_ball = 0;          // times a player of the team got the ball at his feet
  int kept_and_kicked = 0;   // of those, the times the team kicked it before losing it
  int cycles_with_ball = 0;  // cycles of play on with the ball at a field player's feet
  std::vector<Cycle_Run> ball_runs;  // those cycles, as runs
  std::vector<int> goal_cycles;      // the cycle of each goal, in order
};

struct Match {
  int cycles = 0;      // the last cycle the statistics saw
  std::string mode;    // "classic" or "exact"
  float pitch_length = 105.0f;
  float pitch_width = 68.0f;
  float goal_width = 14.02f;
  Team teams[2];       // [0] the left team, [1] the right one
  std::vector<Export_Event> events;
  figures::Log_Counts log;  // from a game log; none in a live run
  Player_Types types;       // the players' types, when the run knew them
};

// The match as the statistics kept it; events as collect_events() gives them.
Match match_of(const Statistics_View& sbe, const TConfig& config, const TInfo& info,
               std::vector<Export_Event> events);

// ---- The figures of the page.

// The timeline is cut into slices of five minutes of a football match, on
// the scale on which the server's regular half (3000 cycles, 300 s of
// simulator time) stands for 45 minutes: 333 1/3 cycles each, 18 for a
// regular match. Cycle c (from 1) lies in slice (c - 1) * 3 / 1000.
const int kSliceMinutes = 5;
int slice_of(int cycle);
int slice_count(int cycles);
// The minute of the football clock a cycle stands for, from 1.
int minute_of(int cycle);

// The team figures of the page are the index's (figures/figures.h): one
// definition of a pass for both.
using Team_Figures = figures::Team_Figures;
// The figures of a team of the match (name, goals, possession cycles and the
// game log's counts included).
Team_Figures figures_of(const Match& match, int team);
// The team's share of both teams' cycles with the ball at a field player's
// feet, in percent; negative when neither team had any.
double possession_percent(const Match& match, int team);

struct Player_Figures {
  int passes = 0;
  int completed = 0;
  int received = 0;  // completed passes of his teammates that he got
  int shots = 0;
  int goals = 0;
  int dribbles = 0;
};
// By uniform number, 1 to 11 (entry 0 unused).
std::vector<Player_Figures> players_of(const Match& match, int team);

// The pass network of one team: each player who passed or received a
// completed pass at the mean of the places where he did (the start of his
// passes, the end of those he received), and each pair of players with the
// completed passes between them.
struct Network_Node {
  int unum;
  double x;
  double y;
  int touches;  // the places averaged
};
struct Network_Link {
  int a;  // the lower uniform number
  int b;
  int a_to_b;
  int b_to_a;
};
struct Network {
  std::vector<Network_Node> nodes;
  std::vector<Network_Link> links;
};
Network network_of(const Match& match, int team);

// Where a team had the ball: the pitch cut into kZoneColumns x kZoneRows
// zones (columns from the left goal line, rows from the top touch line, as
// the server's coordinates run), each with the kicks of the team's players
// (passes, dribbles, shots) that started in it.
const int kZoneColumns = 6;
const int kZoneRows = 4;
struct Zones {
  int kicks[kZoneColumns][kZoneRows] = {};
  int total = 0;
};
Zones zones_of(const Match& match, int team);

// A shot from where it was taken: its distance to the middle of the goal the
// team attacks (metres) and its angle off the straight line out of that goal
// (degrees, 0 right in front of it, 90 level with the goal line).
struct Shot_Place {
  const Export_Event* event;
  double distance;
  double angle;
};
std::vector<Shot_Place> shots_of(const Match& match, int team);

// A team's passes by the way they moved the ball: forward (within 45
// degrees of straight towards the opponents' goal line), back, or
// sideways; from the game log's counts when there are some, else from the
// passes of the events that ended, by the same rule.
struct Directions {
  int forward = 0;
  int sideways = 0;
  int back = 0;
  bool from_log = false;
};
Directions directions_of(const Match& match, int team);

// The colour of a team of the match (0 the left, 1 the right):
// figures::team_colours of the two names, the rule of the team pages, so a
// team has the same colour on every page whichever side it played on. The
// page's style, its SVG pictures and its script's drawings all take it.
figures::Team_Colour colour_of(const Match& match, int team);

// ---- The page.

// The whole page.
std::string html(const Match& match);

// Writes the page to path (through a temporary file renamed over it). False
// with the reason in *error.
bool write_page(const Match& match, const std::string& path, std::string* error);

// The page's file name in its folder.
extern const char* const kPageFile;

// Writes folder/match_report.html for the records an estimator kept. False
// with the reason in *error.
bool write_match_page(const Statistics_View& sbe, const TConfig& config, const TInfo& info, const std::string& folder,
                      std::string* error);

// A JSON string that can stand inside a script element: "</script>" and
// "<!--" cannot occur in it (text::append_json_string, json_in_script).
void append_json_string(std::string* out, const std::string& text);

}  // namespace page

#endif
