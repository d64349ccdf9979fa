// The statistics export: at the end of the run, every pass, dribble and shot
// the statistics kept as one row of ./datacomp/events.csv, and both teams'
// counters, figures and players in ./datacomp/summary.json.
#ifndef KOLVADO_SBE_EXPORT_H
#define KOLVADO_SBE_EXPORT_H

#include <string>
#include <vector>

#include "config/config.h"
#include "figures/counts.h"
#include "sbe/sbe.h"
#include "sbe/sbe_exact.h"
#include "parser/types.h"
#include "text/whole_file.h"

// One row of the event table.
struct Export_Event {
  const char* type;  // pass, pass_open, dribble, shot_goal, shot_missed, shot_offside, shot_caught, shot_open
  Team_Side side1;   // field side of the player who played the ball
  int unum1;
  int time1;         // cycle of the view with the ball last at his feet
  int mode1;         // Play_Mode in that cycle
  TPoint start;
  int cell1;         // grid cell of start
  bool has_second;   // a player had the ball at the end
  Team_Side side2;
  int unum2;
  bool ended;        // time2, end and cell2 are known
  int time2;
  TPoint end;
  int cell2;
  bool success;
};

// The header of events.csv, without the line end.
extern const char* const kEventsHeader;

// The player types both teams' players played, by field side ([0] the left
// team, [1] the right one) and uniform number - 1: one bit per type id.
// From a game log, every type a player showed after the first kick-off; live,
// the types our players were given and the ones the coach identified for the
// opponents (a player whose type is not known has none).
struct Player_Types {
  bool present = false;
  unsigned long long played[2][figures::kCountPlayers] = {};
  const char* source = "";  // how they were found, for the page
};

// The records an estimator kept, as the export reads them.
struct Statistics_View {
  const Player_Info* our_players;  // kTeamEntries each
  const Player_Info* their_players;
  const Team_Info* our_stats;
  const Team_Info* their_stats;
  int last_cycle;
  // Written into the summary as "statistics_mode"; null for the classic
  // estimator, whose summary has kept its layout (no such key means classic).
  const char* mode;
  // The counts read from a game log, when the match is one (null live):
  // added to the summary and the page.
  const figures::Log_Counts* log = nullptr;
  // The players' types when the run knew them otherwise than from a game
  // log (live); null: the log's, when there is one.
  const Player_Types* types = nullptr;
};
// The types of the view: its own, else the game log's; none present when
// neither knows them.
Player_Types player_types(const Statistics_View& sbe);
// The type ids in a set of them, lowest first.
std::vector<int> type_list(unsigned long long played);
Statistics_View statistics_view(const TSBE& sbe);
Statistics_View statistics_view(const TSBE_Exact& sbe);

// Every event the statistics kept, ordered by the cycle it began in; events
// of one cycle keep the order: our players by uniform, then theirs; passes,
// dribbles, shots. Passes that turned into dribbles or were withdrawn are
// no longer kept and do not appear.
std::vector<Export_Event> collect_events(const TSBE& sbe, const TInfo& info);
std::vector<Export_Event> collect_events(const Statistics_View& sbe, const TInfo& info);

// The whole of events.csv.
std::string events_csv(const std::vector<Export_Event>& events);
// The whole of summary.json. event_count goes into it as "events".
std::string summary_json(const TSBE& sbe, const TConfig& config, const TInfo& info, int event_count);
std::string summary_json(const Statistics_View& sbe, const TConfig& config, const TInfo& info, int event_count);

// The export's files are written whole (text/whole_file.h).
using text::write_whole_file;

// With export_stats on, writes events.csv and summary.json into folder and
// says so in one line on standard output; a file that cannot be written is
// reported in that line and the other is still written. With export_stats
// off nothing is written or said. True unless a file could not be written.
bool export_statistics(const TSBE& sbe, TConfig* config, const TInfo& info, const char* folder = "./datacomp");
bool export_statistics(const Statistics_View& sbe, TConfig* config, const TInfo& info,
                       const char* folder = "./datacomp");

#endif
