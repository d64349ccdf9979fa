// The worker pool with trivial jobs: each job runs once in a process of its
// own and its channel's lines reach the runner; no more run at once than
// asked; a job that cannot be prepared is told and never run; a worker
// that could not start is tried again; a job killed by a signal is told so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/worker_pool.h"

namespace {

using runner::Pool_Jobs;
using runner::Worker_End;

struct Record {
  std::vector<int> status;       // exit status per job, -1 when not ended
  std::vector<std::string> lines;
  std::vector<std::string> not_started;
  int retried = 0;
};

Pool_Jobs jobs_of(size_t count, Record* record) {
  record->status.assign(count, -1);
  record->lines.assign(count, std::string());
  record->not_started.assign(count, std::string());
  Pool_Jobs jobs;
  jobs.count = count;
  jobs.prepare = [](size_t, std::string*) { return true; };
  jobs.not_started = [record](size_t job, const std::string& problem) { record->not_started[job] = problem; };
  jobs.cannot_start = [record](size_t, const Worker_End& end) {
    ++record->retried;
    return end.lines;
  };
  jobs.ended = [record](size_t job, const Worker_End& end) {
    record->status[job] = WIFEXITED(end.wait_status) ? WEXITSTATUS(end.wait_status)
                                                     : 128 + WTERMSIG(end.wait_status);
    record->lines[job] = end.lines;
  };
  return jobs;
}

void say(int channel, const std::string& text) { ASSERT_EQ(write(channel, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

TEST(WorkerPool, EveryJobRunsOnceInItsOwnProcessAndItsLinesComeBack) {
  Record record;
  Pool_Jobs jobs = jobs_of(7, &record);
  const pid_t runner_pid = getpid();
  jobs.run = [runner_pid](size_t job, int channel) {
    say(channel, "job " + std::to_string(job) + (getpid() != runner_pid ? " apart" : " inside") + "\n");
    return static_cast<int>(job % 3);
  };
  const runner::Pool_Outcome outcome = runner::run_pool(jobs, 3);
  EXPECT_EQ(outcome.stop_signal, 0);
  EXPECT_FALSE(outcome.gave_up);
  EXPECT_EQ(outcome.not_run, 0u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(record.status[i], static_cast<int>(i % 3)) << i;
    EXPECT_EQ(record.lines[i], "job " + std::to_string(i) + " apart\n");
  }
}

TEST(WorkerPool, NoMoreAtOnceThanAsked) {
  // Each worker holds a lock file's slot for a while: more than the limit
  // at once would find every slot taken.
  char folder[] = "/tmp/worker-pool-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  Record record;
  Pool_Jobs jobs = jobs_of(6, &record);
  const std::string base = folder;
  jobs.run = [base](size_t, int) {
    for (int slot = 0; slot < 2; ++slot) {
      const std::string path = base + "/slot" + std::to_string(slot);
      const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
      if (fd < 0) continue;
      usleep(30000);
      close(fd);
      unlink(path.c_str());
      return 0;
    }
    return 9;  // a third at once
  };
  runner::run_pool(jobs, 2);
  for (int status : record.status) EXPECT_EQ(status, 0);
  rmdir(folder);
}

TEST(WorkerPool, UnpreparedJobsAreToldRetriesAndSignalsAreSeen) {
  char folder[] = "/tmp/worker-pool-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string once = std::string(folder) + "/tried";
  Record record;
  Pool_Jobs jobs = jobs_of(3, &record);
  jobs.prepare = [](size_t job, std::string* problem) {
    if (job != 1) return true;
    *problem = "no folder";
    return false;
  };
  jobs.run = [once](size_t job, int channel) {
    if (job == 2) raise(SIGKILL);
    // The first try cannot start; the second does.
    const int fd = open(once.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0) {
      close(fd);
      say(channel, "no thread");
      return runner::kCannotStart;
    }
    return 0;
  };
  const runner::Pool_Outcome outcome = runner::run_pool(jobs, 2);
  EXPECT_FALSE(outcome.gave_up);
  EXPECT_EQ(record.retried, 1);
  EXPECT_EQ(record.status[0], 0);
  EXPECT_EQ(record.status[1], -1);
  EXPECT_EQ(record.not_started[1], "no folder");
  EXPECT_EQ(record.status[2], 128 + SIGKILL);
  unlink(once.c_str());
  rmdir(folder);
}

TEST(WorkerPool, GivesUpWhenNoWorkerCanEverStart) {
  Record record;
  Pool_Jobs jobs = jobs_of(2, &record);
  jobs.run = [](size_t, int channel) {
    say(channel, "a process limit");
    return runner::kCannotStart;
  };
  const runner::Pool_Outcome outcome = runner::run_pool(jobs, 2);
  EXPECT_TRUE(outcome.gave_up);
  EXPECT_EQ(outcome.cannot_start, "a process limit");
  EXPECT_GE(outcome.not_run, 1u);
  for (int status : record.status) EXPECT_EQ(status, -1);
}

}  // namespace
