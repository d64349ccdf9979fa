// What the offline run says on its standard error while it runs.
#include "runner/progress.h"

#include <cstdio>
#include <cstring>

namespace runner {

// Writes the run's messages to standard error, where a carriage return lets the count be redrawn
// in place on a terminal. A message that follows the count first sends \r and the
// erase-to-end-of-line sequence, so no remains of the count trail behind it; without a terminal
// neither is sent. The count ends without a newline, hence the flush.
void print_progress(bool terminal, size_t done, size_t total, int failed) {
  if (!terminal) return;
  std::fprintf(stderr, "\rcoach --log: %zu of %zu matches done, %d failed", done, total, failed);
  std::fflush(stderr);
}

void relay_errors(const Match_Job& job, bool terminal) {
  const std::string path = job.folder + "/coach.err";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return;
  char line[4096];
  bool first = true;
  const std::string named = "coach: " + job.path + ": ";
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "coach: ", 7) != 0) continue;  // only the coach's own lines
    if (first && terminal) std::fputs("\r\033[K", stderr);
    first = false;
    // A line that already names the match's file goes out as it is; otherwise "coach: bad value"
    // becomes "coach: PATH: bad value", with the 7 characters of the old prefix skipped.
    if (std::strncmp(line, named.c_str(), named.size()) == 0)
      std::fputs(line, stderr);
    else
      std::fprintf(stderr, "%s%s", named.c_str(), line + 7);
  }
  std::fclose(f);
}

void say_failed(const Match_Job& job, bool terminal, const std::string& note) {
  std::fprintf(stderr, "%scoach: %s: %s%s\n", terminal ? "\r\033[K" : "", job.path.c_str(), job.reason.c_str(),
               note.c_str());
}

std::string settings_note(const TCore& core) {
  if (core.config_problems.empty()) return std::string();
  return " (settings: " + core.config_problems_text() + ")";
}

}  // namespace runner
