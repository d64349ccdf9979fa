// What the offline run says on its standard error while it runs: the
// progress line, a match's own messages and a failed match's line.
#ifndef KOLVADO_RUNNER_PROGRESS_H
#define KOLVADO_RUNNER_PROGRESS_H

#include <cstddef>
#include <string>

#include "core/core.h"
#include "runner/result_folders.h"

namespace runner {

// On a terminal, the one line of how far the run is.
void print_progress(bool terminal, size_t done, size_t total, int failed);
// Hands on the messages a worker wrote to its coach.err, each naming the
// match's file.
void relay_errors(const Match_Job& job, bool terminal);
// The one line of a failed match.
void say_failed(const Match_Job& job, bool terminal, const std::string& note);
// The settings' problems bear on every match: a read match repeats them in
// a warning line of its own, a failed one at the end of its one line.
std::string settings_note(const TCore& core);

}  // namespace runner

#endif
