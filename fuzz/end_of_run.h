// What every fuzz target that runs the coach's chain does at the end of its
// input: the world summary, the end-of-run report and the export texts, as
// a run writes them; none may come out empty.
#ifndef FUZZ_END_OF_RUN_H
#define FUZZ_END_OF_RUN_H

#include <cstdlib>
#include <string>
#include <vector>

#include "core/core.h"
#include "sbe/export.h"
#include "sbe/sbe.h"

inline void end_of_run(TCore& core) {
  core.log_world_summary();
  std::vector<Export_Event> events;
  std::string summary;
  if (core.exact_sbe != nullptr) {
    core.exact_sbe->log_report(true);
    const Statistics_View view = statistics_view(*core.exact_sbe);
    events = collect_events(view, *core.info);
    summary = summary_json(view, core, *core.info, static_cast<int>(events.size()));
  } else {
    core.sbe->log_report(true);
    events = collect_events(*core.sbe, *core.info);
    summary = summary_json(*core.sbe, core, *core.info, static_cast<int>(events.size()));
  }
  if (events_csv(events).empty() || summary.empty()) std::abort();
  if (core.assign_types != assign_types_off && (core.types.json().empty() || core.types.report_text().empty()))
    std::abort();
}

#endif
