// A pool of worker processes: fork, the channel pipes, the death signal,
// the back-off when no more can start, and the stop signals' state.
#include "runner/worker_pool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace runner {

namespace {

// SIGINT and SIGTERM stop the whole run: the handler ends every worker
// (with what it started) at once, the runner waits for them and then ends
// by the same signal. A second signal kills them outright.
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t* g_worker_pids = nullptr;  // 0 for a free slot
int g_worker_slots = 0;

void stop_workers(int signal_number) {
  const int how = g_stop_signal != 0 ? SIGKILL : SIGTERM;
  if (g_stop_signal == 0) g_stop_signal = signal_number;
  for (int i = 0; i < g_worker_slots; ++i) {
    const pid_t pid = g_worker_pids[i];
    if (pid <= 0) continue;
    kill(-pid, how);
    kill(pid, how);
  }
}

void set_stop_handlers(void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void add_worker(pid_t pid) {
  for (int i = 0; i < g_worker_slots; ++i)
    if (g_worker_pids[i] == 0) {
      g_worker_pids[i] = pid;
      return;
    }
}

void remove_worker(pid_t pid) {
  for (int i = 0; i < g_worker_slots; ++i)
    if (g_worker_pids[i] == pid) g_worker_pids[i] = 0;
}

// The worker process: its own process group (the runner stops it with all
// it started), ended with the runner, then the job.
[[noreturn]] void run_worker(const Pool_Jobs& jobs, size_t job, int channel, pid_t parent,
                             const sigset_t& old_mask) {
  set_stop_handlers(SIG_DFL);
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  const int status = jobs.run(job, channel);
  std::fflush(nullptr);
  // A worker that could not start ends at once: what runs at exit (a leak
  // checker, say) might need the very threads it could not have.
  if (status == kCannotStart) _exit(status);
  std::exit(status);
}

// In the runner, once the worker has ended: all it wrote on its channel.
std::string read_channel(int channel) {
  std::string text;
  if (channel < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = read(channel, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  close(channel);
  return text;
}

struct Running {
  pid_t pid;
  size_t job;
  int channel;  // the read end
};

}  // namespace

void restore_stop_signals() { set_stop_handlers(SIG_DFL); }

Pool_Outcome run_pool(const Pool_Jobs& jobs, int workers) {
  Pool_Outcome outcome;
  std::vector<sig_atomic_t> slots(static_cast<size_t>(workers), 0);
  g_stop_signal = 0;
  g_worker_pids = slots.data();
  g_worker_slots = workers;
  set_stop_handlers(&stop_workers);
  sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, SIGINT);
  sigaddset(&stop_set, SIGTERM);
  const pid_t parent = getpid();

  std::vector<size_t> waiting;  // the jobs still to start, the next one last
  for (size_t i = jobs.count; i-- > 0;) waiting.push_back(i);
  std::vector<Running> running;
  // A worker could not start: no other starts until a running one ends;
  // with none running, a few more tries, then the pool gives up.
  bool held_back = false;
  int tries_alone = 0;
  // After one could not start, no more run at once than were running then
  // (one when none was), and one more after each that ends: workers started
  // together would share out the last processes and threads and all fail.
  int limit = workers;
  for (;;) {
    while (!held_back && static_cast<int>(running.size()) < limit && !waiting.empty() && g_stop_signal == 0) {
      const size_t job = waiting.back();
      std::string problem;
      if (!jobs.prepare(job, &problem)) {
        waiting.pop_back();
        jobs.not_started(job, problem);
        continue;
      }
      int channel[2];
      if (pipe2(channel, O_CLOEXEC) != 0) {
        outcome.cannot_start = std::string("cannot open a pipe to a worker: ") + std::strerror(errno);
        held_back = true;
        break;
      }
      sigset_t old_mask;
      sigprocmask(SIG_BLOCK, &stop_set, &old_mask);
      const pid_t pid = fork();
      if (pid == 0) {
        close(channel[0]);
        run_worker(jobs, job, channel[1], parent, old_mask);
      }
      close(channel[1]);
      if (pid < 0) {
        outcome.cannot_start = std::string("cannot start a worker process: ") + std::strerror(errno);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        close(channel[0]);
        held_back = true;
        limit = std::max(1, static_cast<int>(running.size()));
        break;
      }
      fcntl(channel[0], F_SETFL, O_NONBLOCK);
      setpgid(pid, pid);
      add_worker(pid);
      sigprocmask(SIG_SETMASK, &old_mask, nullptr);
      waiting.pop_back();
      running.push_back(Running{pid, job, channel[0]});
    }
    if (running.empty()) {
      if (waiting.empty() || g_stop_signal != 0) break;
      // Nothing runs and the next job could not start.
      if (++tries_alone > 3) {
        outcome.gave_up = true;
        break;
      }
      usleep(static_cast<useconds_t>(100000 * tries_alone));
      held_back = false;
      continue;
    }
    int status = 0;
    rusage usage;
    const pid_t pid = wait4(-1, &status, 0, &usage);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    remove_worker(pid);
    const auto at = std::find_if(running.begin(), running.end(), [pid](const Running& r) { return r.pid == pid; });
    if (at == running.end()) continue;
    const Running ended = *at;
    running.erase(at);
    Worker_End end;
    end.wait_status = status;
    end.peak_kib = usage.ru_maxrss;
    end.lines = read_channel(ended.channel);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotStart && g_stop_signal == 0) {
      // Tried again once another worker ends (or, alone, after a pause).
      outcome.cannot_start = jobs.cannot_start(ended.job, end);
      waiting.push_back(ended.job);
      held_back = true;
      limit = std::max(1, static_cast<int>(running.size()));
      continue;
    }
    if (g_stop_signal != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) continue;  // stopped, not done
    held_back = false;
    tries_alone = 0;
    limit = std::min(workers, limit + 1);
    jobs.ended(ended.job, end);
  }
  // No slot of the pool is left to the handler.
  g_worker_slots = 0;
  g_worker_pids = nullptr;
  outcome.stop_signal = g_stop_signal;
  outcome.not_run = waiting.size();
  return outcome;
}

}  // namespace runner
