// One match of the offline run, in its own worker process with the result
// folder as its working folder: the game log read, parsed and told to the
// coach's per-cycle chain by three threads, and the end-of-run step.
#ifndef KOLVADO_RUNNER_MATCH_PIPELINE_H
#define KOLVADO_RUNNER_MATCH_PIPELINE_H

#include <string>

#include "core/core.h"
#include "runner/log_options.h"
#include "runner/result_folders.h"

namespace runner {

// The match of the job, run by the worker: its exit status (0 when it was
// read and every file written), why in *reason when it failed.
int replay_match(TCore* core, const Options& options, const Match_Job& job, std::string* reason);

// The worker's whole work: the match, its failures caught and told to the
// runner on the channel (the write end of a pipe). Its exit status.
int run_match(TCore* core, const Options& options, const Match_Job& job, int channel);

}  // namespace runner

#endif
