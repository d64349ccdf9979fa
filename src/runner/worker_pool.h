// A pool of worker processes that knows nothing of what they do: jobs
// numbered from 0, each run by a function in a process of its own (its own
// process group, killed with the runner), as many at once as asked; a pipe
// from each worker to the runner; fewer at once, with pauses, when the
// system cannot start more; SIGINT and SIGTERM stop every worker.
#ifndef KOLVADO_RUNNER_WORKER_POOL_H
#define KOLVADO_RUNNER_WORKER_POOL_H

#include <cstddef>
#include <functional>
#include <string>

namespace runner {

// A worker's exit status when it could not start a thread or a process it
// needs (a process limit): its job is tried again once another ends.
const int kCannotStart = 75;

// How a worker ended.
struct Worker_End {
  int wait_status = 0;  // as waitpid tells it
  long peak_kib = 0;    // its peak resident memory
  std::string lines;    // all it wrote on its channel
};

struct Pool_Jobs {
  size_t count = 0;
  // In the runner, before a job's worker starts: false with why when the
  // job cannot be run (it is then done, told to not_started).
  std::function<bool(size_t job, std::string* problem)> prepare;
  std::function<void(size_t job, const std::string& problem)> not_started;
  // In the worker: the job, with the write end of its channel; the
  // worker's exit status.
  std::function<int(size_t job, int channel)> run;
  // In the runner: a worker that ended with kCannotStart (the job waits to
  // be tried again); returns why it could not start.
  std::function<std::string(size_t job, const Worker_End& end)> cannot_start;
  // In the runner: a worker that ended otherwise (not one ended by a stop).
  std::function<void(size_t job, const Worker_End& end)> ended;
};

struct Pool_Outcome {
  int stop_signal = 0;         // the SIGINT or SIGTERM that stopped the run, or 0
  bool gave_up = false;        // no worker could start, even alone, after a few tries
  std::string cannot_start;    // why, when it gave up
  size_t not_run = 0;          // the jobs left waiting
};

// Runs the jobs, up to workers at once, in order. One pool runs at a time
// in a process: its stop handlers are the process's while it runs (and are
// left in place after, so that a stop signal still reaches the runner's
// own handling; restore_stop_signals() and raise() end the process by it).
Pool_Outcome run_pool(const Pool_Jobs& jobs, int workers);

// SIGINT and SIGTERM back to their default action.
void restore_stop_signals();

}  // namespace runner

#endif
