// Fuzz target for the configuration file reader: the input is read as a whole
// coach.conf, then applied as one line of any length, on fresh settings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/config.h"

namespace {

// Every text setting still holds its terminating NUL; the checked settings
// hold only what their checks let through.
void check_settings(const TConfig& config) {
  const char* texts[] = {config.team_name, config.rlog_file, config.rerr_file, config.log_file,
                         config.record,    config.replay,    config.server};
  for (const char* text : texts)
    if (std::memchr(text, '\0', kConfigTextSize) == nullptr) std::abort();
  const size_t team = std::strlen(config.team_name);
  if (team == 0 || team > 15) std::abort();
  if (config.SBE_grid_X <= 0 || config.SBE_grid_Y <= 0) std::abort();
  if (config.port <= 0 || config.port > 65535) std::abort();
  if (config.simulator_step < 10) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;

  if (size > 0) {
    // A copy the stream may own: fmemopen wants a writable buffer.
    std::vector<char> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    if (file != nullptr) {
      TConfig config;
      config.read_config_stream(file, "fuzz");
      std::fclose(file);
      check_settings(config);
    }
  }

  // The same bytes as one line, cut at its first NUL, in a buffer of exactly
  // its size so that any read past its end is caught.
  char* line = static_cast<char*>(std::malloc(size + 1));
  if (line == nullptr) return 0;
  std::memcpy(line, data, size);
  line[size] = '\0';
  TConfig config;
  config.apply_config_line(line);
  check_settings(config);
  std::free(line);
  return 0;
}
