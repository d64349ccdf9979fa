// The end of a run, live or replayed: the estimator's report, the
// statistics export, the match page, the player types' reports, then the
// world dump and the pass log closed, always in this order.
#ifndef KOLVADO_RUNNER_FINISH_H
#define KOLVADO_RUNNER_FINISH_H

#include <functional>

#include "core/core.h"
#include "sbe/export.h"

struct Finish_Steps {
  // Where the export, the page and the types' files go.
  const char* folder = "./datacomp";
  // The match page, when the export was written.
  bool page = true;
  // A report line says whether the page was written.
  bool say_page = false;
  // Once the reports are done, before the world dump and the pass log
  // close: what the caller adds of its own.
  std::function<void(const Statistics_View&)> before_close;
  // The counts read from a game log (a replay), for the summary and the page.
  const figures::Log_Counts* log_counts = nullptr;
};

void finish_run(TCore* core, const Finish_Steps& steps);

#endif
