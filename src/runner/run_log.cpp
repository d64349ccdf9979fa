// The offline run as a whole: the inputs gathered, the output folder taken,
// one worker per match from the pool, progress, and the index at the end.
#include "runner/replay.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "runner/log_options.h"
#include "runner/match_pipeline.h"
#include "runner/progress.h"
#include "runner/result_folders.h"
#include "runner/run_index.h"
#include "runner/worker_pool.h"

using namespace runner;

// Turns the command line into a list of matches, has each one read in a forked worker, and sums up
// the results. run_log only wraps run_log_guarded, which builds one Match_Job per distinct file
// and hands run_pool a set of callbacks indexed by job number. Those callbacks share jobs, done,
// failed and peak by reference and run one after another in the runner, so they need no lock. The
// exception is work.run, which executes in the child. Pooled roles and the index come after
// run_pool returns, because they need each job's final status.
bool is_log_run(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i)
    if (std::strcmp(argv[i], "--log") == 0) return true;
  return false;
}

int run_log_guarded(int argc, char** argv);

int run_log(int argc, char** argv) {
  // The runner's own failures (its workers catch theirs) end it with a line.
  try {
    return run_log_guarded(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("coach --log: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "coach --log: failed: %s\n", e.what());
  }
  return 1;
}

int run_log_guarded(int argc, char** argv) {
  Options options;
  const int bad = parse_options(argc, argv, &options);
  if (bad != 0) return bad;
  // The relative paths are made absolute from the current folder: one
  // whose path is longer than a path may be cannot be told.
  bool relative = options.out.empty() || options.out[0] != '/';
  // An empty input has a zero byte as its first character and so counts as relative.
  for (const std::string& input : options.inputs) relative = relative || input[0] != '/';
  char cwd[PATH_MAX];
  if (relative && getcwd(cwd, sizeof cwd) == nullptr) {
    // errno is copied first, since the calls that print the message may change it.
    const int error = errno;
    if (error == ERANGE || error == ENAMETOOLONG)
      std::fprintf(stderr,
                   "coach --log: the current folder's path is longer than the %d bytes a path may have: run it "
                   "from a shorter one, or give every log and -o as an absolute path\n",
                   PATH_MAX);
    else
      std::fprintf(stderr, "coach --log: cannot tell the current folder: %s\n", std::strerror(error));
    return 1;
  }

  // Inputs that are not there fail before anything is made for them.
  std::vector<std::string> files;
  // A missing input does not end the run: it is counted as failed from the start and handed to the
  // index.
  std::vector<std::string> missing;
  bool from_folder = false;  // a folder of logs among the inputs
  for (const std::string& input : options.inputs) {
    struct stat info;
    if (stat(input.c_str(), &info) != 0) {
      const int error = errno;
      std::fprintf(stderr, "coach: %s: %s\n", absolute(input).c_str(),
                   error == ENOENT ? "the file does not exist" : (std::string("cannot read: ") + std::strerror(error)).c_str());
      missing.push_back(input);
    } else if (S_ISDIR(info.st_mode)) {
      from_folder = true;
      const size_t before = files.size();
      // This starts empty for each folder, so a file reached through two different inputs is
      // caught only by the pass further down.
      std::vector<std::pair<dev_t, ino_t>> seen;
      // Unlike a missing input, a folder that cannot be read ends the whole run, before any output
      // folder is made.
      if (!folder_logs(absolute(input), &files, &seen)) {
        std::fprintf(stderr, "coach: cannot read the folder %s: %s\n", input.c_str(), std::strerror(errno));
        return 1;
      }
      if (files.size() == before) std::fprintf(stderr, "coach: no .rcg or .rcg.gz file in %s\n", input.c_str());
    } else {
      files.push_back(absolute(input));
    }
  }
  // A file given twice, or again through a link or in a folder, is read
  // once.
  {
    std::vector<std::string> once;
    // Runs in step with once: the id at a position belongs to the file at that position, which is
    // how the message finds the first name.
    std::vector<std::pair<dev_t, ino_t>> ids;
    for (const std::string& file : files) {
      struct stat info;
      if (stat(file.c_str(), &info) == 0) {
        const std::pair<dev_t, ino_t> id(info.st_dev, info.st_ino);
        const auto at = std::find(ids.begin(), ids.end(), id);
        if (at != ids.end()) {
          std::fprintf(stderr, "coach: %s: the same file as %s: read once\n", file.c_str(),
                       once[static_cast<size_t>(at - ids.begin())].c_str());
          continue;
        }
        ids.push_back(id);
      } else {
        // The placeholder keeps ids as long as once; without it, later matches would name the
        // wrong file.
        ids.emplace_back(0, 0);  // fails when read, with why
      }
      once.push_back(file);
    }
    files.swap(once);
  }
  if (files.empty()) return 1;

  TTransfer link;  // never set up: nothing is sent during a replay
  TCore core(&link);
  core.get_config(argc, argv);
  // A game log holds the exact record of every kick: the exact estimator
  // unless the settings or the command line chose one.
  if (!core.statistics_mode_configured) core.statistics_mode = statistics_exact;
  // Taken after the estimator is settled but before type assignment is switched off, so the note
  // reflects the configured value of the latter.
  const std::string note = settings_note(core);
  core.assign_types = assign_types_off;  // a replay changes no player's type

  // Trailing slashes are dropped before names are joined on; a lone "/" stays.
  std::string out = absolute(options.out);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (!make_folder(out)) {
    std::fprintf(stderr, "coach: cannot make the folder %s: %s\n", out.c_str(), std::strerror(errno));
    return 1;
  }
  const int taken = take_output_folder(out);
  if (taken != 0) return taken;
  std::vector<Match_Job> jobs(files.size());
  std::vector<std::string> used;
  for (size_t i = 0; i < files.size(); ++i) {
    jobs[i].path = files[i];
    std::string name = match_name(files[i]);
    // The suffix is always put on the plain name, so suffixes do not pile up: three logs named
    // final give final, final-2 and final-3.
    std::string unique = name;
    // The index's own names go to no result folder.
    for (int n = 2; reserved_name(unique) || std::find(used.begin(), used.end(), unique) != used.end(); ++n)
      unique = name + "-" + std::to_string(n);
    used.push_back(unique);
    jobs[i].folder = out + "/" + unique;
    jobs[i].name = unique;
  }

  // A job count from the options wins over the core count; either is capped by the number of
  // matches. With 8 cores and 3 matches there are 3 workers, and parsing is not shared, as 8 is
  // below 9; with 2 matches it is, as 8 is at least 6.
  const int workers = std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : available_cores(),
                                                static_cast<int>(jobs.size())));
  options.share_parsing = available_cores() >= 3 * workers;
  const bool terminal = isatty(2) != 0;
  // Text still buffered at the fork would be copied into each worker and written again when the
  // worker flushes its streams.
  std::fflush(stdout);
  std::fflush(stderr);

  size_t done = 0;
  // Missing inputs count as both finished and failed: with 5 files and 2 missing, progress starts
  // at 2 of 7 with 2 failed.
  int failed = static_cast<int>(missing.size());
  const size_t total = jobs.size() + missing.size();
  long peak = 0;
  print_progress(terminal, done + missing.size(), total, failed);

  Pool_Jobs work;
  work.count = jobs.size();
  // Runs again for each new try of a job whose worker could not start, so it must leave no trace
  // of the earlier try.
  work.prepare = [&](size_t i, std::string* problem) {
    Match_Job& job = jobs[i];
    if (!make_folder(job.folder)) {
      *problem = "cannot make the folder " + job.folder + ": " + std::strerror(errno);
      return false;
    }
    if (!clear_result_folder(job, core, problem)) return false;
    // A reason left from an earlier try would otherwise be reported for a later, different
    // failure.
    job.reason.clear();
    return true;
  };
  // The pool does not try such a job again and never calls ended for it, so it is counted here.
  work.not_started = [&](size_t i, const std::string& problem) {
    Match_Job& job = jobs[i];
    job.reason = problem;
    job.status = 1;
    say_failed(job, terminal, note);
    ++failed;
    ++done;
    print_progress(terminal, done + missing.size(), total, failed);
  };
  // Changes the worker makes to jobs[i] stay in its own copy of memory; the runner learns of them
  // through the channel and the exit status.
  work.run = [&](size_t i, int channel) { return run_match(&core, options, jobs[i], channel); };
  // Neither done nor failed moves here, because the job goes back to the waiting ones.
  work.cannot_start = [&](size_t i, const Worker_End& end) {
    take_lines(end.lines, &jobs[i]);
    return jobs[i].reason;
  };
  work.ended = [&](size_t i, const Worker_End& end) {
    Match_Job& job = jobs[i];
    // Must come before the status is judged: the fallback text below is used only if the worker
    // sent no reason.
    take_lines(end.lines, &job);
    const int status = end.wait_status;
    // A death by signal becomes 128 plus its number, so signal 9 gives 137 and cannot be taken for
    // success.
    job.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    job.peak_kib = end.peak_kib;
    peak = std::max(peak, job.peak_kib);
    if (job.status == 0) {
      relay_errors(job, terminal);
    } else {
      // A signal replaces whatever reason the worker had sent.
      if (!WIFEXITED(status))
        job.reason = "the worker ended by signal " + std::to_string(WTERMSIG(status));
      else if (job.reason.empty())
        job.reason = "failed (see " + job.folder + "/coach.err)";
      say_failed(job, terminal, note);
      remove_empty_files(job);
    }
    if (job.status != 0) ++failed;
    ++done;
    print_progress(terminal, done + missing.size(), total, failed);
  };
  const Pool_Outcome outcome = run_pool(work, workers);
  if (terminal) std::fputs("\r\033[K", stderr);
  // A stopped run returns here, with no pooled roles and no index written.
  if (outcome.stop_signal != 0) {
    const int signal_number = outcome.stop_signal;
    std::fprintf(stderr, "coach --log: stopped by signal %d; %zu of %zu matches done; results in %s\n",
                 signal_number, done + missing.size(), total, out.c_str());
    std::fflush(stderr);
    // The pool's handler is still installed and would only note the signal; with the default
    // action back, raise ends the process by it, as the caller expects to see.
    restore_stop_signals();
    raise(signal_number);
    return 128 + signal_number;
  }
  // failed includes the missing inputs, so they cancel out: 5 done, 2 missing and 1 bad match give
  // 5 + 2 - 3 = 4 read.
  const size_t read = done + missing.size() - static_cast<size_t>(failed);
  // From a folder of logs, or from more than one, each team the coach was
  // the coach of gets its roles pooled over its matches read.
  bool roles_written = true;
  if (from_folder || jobs.size() > 1) {
    std::vector<std::string> teams;
    for (const Match_Job& job : jobs)
      if (job.status == 0 && job.have_roles && std::find(teams.begin(), teams.end(), job.team) == teams.end())
        teams.push_back(job.team);
    for (const std::string& team : teams) {
      Coach2002::Role_Tally pooled;
      int matches = 0;
      for (const Match_Job& job : jobs) {
        if (job.status != 0 || !job.have_roles || job.team != team) continue;
        pooled.add(job.roles);
        ++matches;
      }
      const std::string path = out + "/" + pooled_roles_name(team);
      std::string error;
      // A failed write does not keep the other teams from their files; it only turns the exit
      // status to 1.
      if (!write_new_file(path, Coach2002::roles_file_text(pooled, team, matches), &error)) {
        std::fprintf(stderr, "coach --log: cannot write %s: %s\n", path.c_str(), error.c_str());
        roles_written = false;
      }
    }
  }
  std::string index_problem;
  // Written before the check for a pool that gave up, so the matches finished by then are still
  // indexed.
  const bool indexed = write_index(out, jobs, missing, &index_problem);
  if (!indexed) std::fprintf(stderr, "coach --log: %s\n", index_problem.c_str());
  if (outcome.gave_up) {
    std::fprintf(stderr,
                 "coach --log: stopped: no worker can start (%s); %zu %s read, %d failed, %zu not read; results in %s\n",
                 outcome.cannot_start.c_str(), read, read == 1 ? "match" : "matches", failed, outcome.not_run,
                 out.c_str());
    return 1;
  }
  std::fprintf(stderr, "coach --log: %zu %s read, %d failed; results in %s; peak memory of one match %ld KiB\n", read,
               read == 1 ? "match" : "matches", failed, out.c_str(), peak);
  // One missing input is enough for status 1, even when every match found was read.
  return failed == 0 && indexed && roles_written ? 0 : 1;
}
