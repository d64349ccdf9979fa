// Entry point of the practice server: options, stop signals, the run.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "practice_server/options.h"
#include "practice_server/server.h"

namespace {
void on_stop(int) { practice::request_stop(); }
}  // namespace

int main(int argc, char** argv) {
  practice::Options options;
  std::string error;
  if (!practice::parse_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "practice_server: %s\n", error.c_str());
    return 1;
  }
  if (options.help) {
    practice::print_usage(stdout);
    return 0;
  }
  struct sigaction action;
  // Zeroed flags leave out SA_RESTART, so a blocking call that a stop signal interrupts can return
  // with EINTR instead of resuming.
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Writing to a closed pipe or connection then fails with EPIPE instead of ending the whole
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  practice::Server server(options);
  return server.run();
}
