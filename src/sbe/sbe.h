// Behaviour statistics: kicks, passes, dribbles, shots and possession of
// both teams, from the global view of every cycle; the pass log and the
// end-of-run report.
#ifndef COACH_SBE_H
#define COACH_SBE_H

#include "config.h"
#include "types.h"

class TSBE {
 public:
  // Reads the settings, the world state and the current cycle; opens the
  // pass log at pass_log_path (emptying it).
  TSBE(TConfig* config, const TInfo* info, const int* cycle, const char* pass_log_path = "./datacomp/coachlog");
  TSBE(const TSBE&) = delete;
  TSBE& operator=(const TSBE&) = delete;

  // Once per global view.
  void update_behavior_model();
  // Hands the end-of-run report, line by line, to the log facade.
  void log_report(bool flag);

 private:
  TConfig* config_;
  const TInfo* info_;
  const int* cycle_;
};

#endif
