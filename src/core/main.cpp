// Entry point of the coach: start-up, the two signal handlers that do all
// the work (SIGIO: receive and process; SIGALRM: count silence), and the
// shutdown with the statistics report.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/time.h>

#include "core/core.h"
#include "sbe/export.h"
#include "runner/finish.h"
#include "runner/replay.h"
#include "runner/result_line.h"

TTransfer* net = nullptr;
TCoach_Parser* parser = nullptr;
TCore* core = nullptr;
sigset_t sigiomask;
sigset_t sigalrmask;

namespace {
// Silent ticks after which the server is declared gone.
const int kSilentTicksLimit = 100;
}  // namespace

// Drains every waiting datagram; the per-cycle chain runs for each.
void sigio_handler(int) {
  sigprocmask(SIG_BLOCK, &sigalrmask, nullptr);
  char buffer[kMessageSize + 1];
  for (;;) {
    const int got = net->receive_message(buffer, kMessageSize);
    if (got > 0) {
      core->process_datagram(buffer);
    } else if (got == 0 && net->empty_datagram) {
      // An empty datagram carries nothing, but what queues behind it must
      // still be read now: no further signal may come for it.
      core->silent_ticks = 0;
    } else {
      break;
    }
  }
  sigprocmask(SIG_UNBLOCK, &sigalrmask, nullptr);
}

void sigalrm_handler(int) {
  sigprocmask(SIG_BLOCK, &sigiomask, nullptr);
  core->silent_ticks = core->silent_ticks + 1;
  if (core->silent_ticks > kSilentTicksLimit) core->server_alive = false;
  sigprocmask(SIG_UNBLOCK, &sigiomask, nullptr);
}

// SIGINT and SIGTERM end the run as silence does.
void sigterm_handler(int) { core->server_alive = false; }

void set_timer() {
  itimerval timer;
  const long step = core->timer_step > 0 ? core->timer_step : 0;
  timer.it_value.tv_sec = step / 1000;
  timer.it_value.tv_usec = (step % 1000) * 1000;
  timer.it_interval = timer.it_value;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

sigset_t* init_handler(sigset_t* mask) {
  sigemptyset(&sigalrmask);
  sigaddset(&sigalrmask, SIGALRM);
  sigemptyset(&sigiomask);
  sigaddset(&sigiomask, SIGIO);

  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = sigio_handler;
  action.sa_mask = sigiomask;
  action.sa_flags = 0;
  sigaction(SIGIO, &action, nullptr);

  action.sa_handler = sigalrm_handler;
  action.sa_mask = sigalrmask;
  sigaction(SIGALRM, &action, nullptr);

  // The stop signals are taken only inside the waits, so a stop can never
  // slip in between the test of the run flag and the next wait.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  action.sa_handler = sigterm_handler;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGIO);
  sigaddset(&action.sa_mask, SIGALRM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  set_timer();
  sigprocmask(SIG_UNBLOCK, &sigiomask, nullptr);
  sigprocmask(SIG_UNBLOCK, &sigalrmask, nullptr);
  sigprocmask(SIG_BLOCK, nullptr, mask);
  sigdelset(mask, SIGINT);
  sigdelset(mask, SIGTERM);
  return mask;
}

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv)) {
    std::fputs(kCoachUsage, stdout);
    return 0;
  }
  if (runner::is_result_run(argc, argv)) return runner::run_result(argc, argv);
  if (is_log_run(argc, argv)) return run_log(argc, argv);
  report_unknown_words(argc, argv);
  net = new TTransfer;
  core = new TCore(net);
  parser = new TCoach_Parser(core, core->info, &core->cycle);
  core->parser = parser;
  core->sbe = new TSBE(core, core->info, &core->cycle);
  core->get_config(argc, argv);
  if (core->command_line_problem != nullptr) {
    std::fprintf(stderr, "coach: %s\n", core->command_line_problem);
    return 2;
  }
  core->make_statistics();
  // The trainer has no players of its own to follow; the types and the
  // server's parameters the estimate needs are read when the types are.
  if (!core->offline && core->follows_types()) core->follow_stamina();
  core->set_log_files();
  core->init();

  sigset_t mask;
  init_handler(&mask);
  core->suspend_mask = &mask;
  for (int i = 0; i < 3; ++i) sigsuspend(core->suspend_mask);
  // "(eye on)" now when the init was answered in time, else as soon as its
  // reply comes: before it the server's reply port is not known.
  sigprocmask(SIG_BLOCK, &sigiomask, nullptr);
  core->eye_due = true;
  core->switch_eye_when_answered();
  sigprocmask(SIG_UNBLOCK, &sigiomask, nullptr);
  while (core->server_alive) sigsuspend(&mask);

  // No handler may touch the statistics while they are reported.
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGIO);
  sigaddset(&both, SIGALRM);
  sigprocmask(SIG_BLOCK, &both, nullptr);

  Finish_Steps steps;
  steps.page = core->export_stats;
  steps.say_page = true;
  finish_run(core, steps);
  core->rlog("server died!", true);
  core->rlog("Shutting down the Coach...", true);
  core->save_log = false;
  core->close_log_files();
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "coach: cannot write the standard output (the report): %s\n",
                 std::strerror(error != 0 ? error : EIO));
    core->note_output_failure("standard output", std::strerror(error != 0 ? error : EIO));
  }
  if (!core->init_answered) {
    std::fprintf(stderr, "coach: the server at %s:%d never answered the init\n", core->server, core->port);
    return 1;
  }
  if (!core->offline && !core->view_received) {
    std::fprintf(stderr, "coach: the server at %s:%d answered the init but sent no view\n", core->server,
                 core->port);
    return 1;
  }
  // Every failed write was said where it happened.
  if (!core->output_failures().empty()) return 1;
  return 0;
}
