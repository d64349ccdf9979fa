// The tournament index of the offline run: a match's figures as its worker
// tells them, and the index of every match, written whole.
#ifndef KOLVADO_RUNNER_RUN_INDEX_H
#define KOLVADO_RUNNER_RUN_INDEX_H

#include <string>
#include <vector>

#include "sbe/export.h"
#include "runner/result_folders.h"
#include "tournament/tournament.h"

namespace runner {

// The match's key figures for the tournament index, from the export's
// events, the estimator's possession counters and the game log's counts;
// left team first. incomplete: why the log ends before the end of the
// match (empty for a whole log).
tournament::Match_Row index_figures(const Statistics_View& view, const TInfo& info, const char* mode,
                                   const std::string& incomplete);

// Takes the lines a worker sent on its channel: why its match failed
// ("F REASON"), its figures ("R FIGURES") and where our team's players
// played ("P TEAM TALLY").
void take_lines(const std::string& text, Match_Job* job);

// The tournament index in the output folder: every match a row, in the
// order of the inputs, the inputs that are not there at the end.
bool write_index(const std::string& out, const std::vector<Match_Job>& jobs, const std::vector<std::string>& missing,
                 std::string* problem);

}  // namespace runner

#endif
