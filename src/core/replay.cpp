// The offline run: the command line, the result folders, one worker process
// per match (as many at once as there are cores) and the match itself, fed
// message by message to the coach's per-cycle chain, which runs in the
// worker's main thread only.
#include "replay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "export.h"
#include "feed.h"
#include "page.h"
#include "reader.h"
#include "truth.h"

static_assert(gamelog::kLongestServerMessage == static_cast<size_t>(kMessageSize),
              "a recorded match reaches the chain cut where a live datagram is cut");

namespace {

struct Options {
  std::vector<std::string> inputs;
  std::string team;
  int side = -1;
  std::string out = ".";
  bool truth = false;
  bool page = true;
  int jobs = 0;
};

struct Match_Job {
  std::string path;    // absolute
  std::string folder;  // absolute
  pid_t pid = -1;
  int status = -1;
  long peak_kib = 0;
};

const char kUsage[] =
    "usage: coach --log FILE|FOLDER... [--team NAME | --side l|r] [-o DIR] [--truth] [--no-page] [--jobs N] "
    "[-file CONF]\n";

int usage(const char* problem) {
  std::fprintf(stderr, "coach: %s\n%s", problem, kUsage);
  return 2;
}

bool ends_with(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

bool make_folder(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      partial = path.substr(0, i);
      if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The files of a folder that are named as game logs, in name order.
bool folder_logs(const std::string& folder, std::vector<std::string>* out) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!ends_with(name, ".rcg") && !ends_with(name, ".rcg.gz")) continue;
    struct stat info;
    const std::string path = folder + "/" + name;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(path);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  out->insert(out->end(), names.begin(), names.end());
  return true;
}

// The result folder's name: the file's name without .gz and .rcg.
std::string match_name(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (ends_with(name, ".gz")) name.resize(name.size() - 3);
  if (ends_with(name, ".rcg")) name.resize(name.size() - 4);
  if (name.empty() || name == "." || name == "..") name = "match";
  return name;
}

int parse_options(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)what;
      return argv[++i];
    };
    if (word == "--log") continue;
    if (word == "--team") {
      const char* v = value("NAME");
      if (v == nullptr || v[0] == '\0') return usage("--team needs a team name");
      o->team = v;
    } else if (word == "--side") {
      const char* v = value("l|r");
      if (v == nullptr || (std::strcmp(v, "l") != 0 && std::strcmp(v, "r") != 0))
        return usage("--side takes l or r");
      o->side = v[0] == 'l' ? 0 : 1;
    } else if (word == "-o") {
      const char* v = value("DIR");
      if (v == nullptr || v[0] == '\0') return usage("-o needs a folder");
      o->out = v;
    } else if (word == "--jobs") {
      const char* v = value("N");
      char* end = nullptr;
      const long n = v != nullptr ? std::strtol(v, &end, 10) : 0;
      if (v == nullptr || *end != '\0' || n < 1 || n > 4096) return usage("--jobs takes a number from 1 up");
      o->jobs = static_cast<int>(n);
    } else if (word == "--truth") {
      o->truth = true;
    } else if (word == "--no-page") {
      o->page = false;
    } else if (word == "-file") {
      ++i;  // the settings reader takes it
    } else if (word == "-offline") {
      return usage("-offline does not go with --log");
    } else if (word.size() > 1 && word[0] == '-') {
      return usage(("unknown option " + word).c_str());
    } else {
      o->inputs.push_back(word);
    }
  }
  if (o->inputs.empty()) return usage("--log needs at least one game log or folder");
  if (!o->team.empty() && o->side >= 0) return usage("--team and --side do not go together");
  return 0;
}

int available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

// ---- One match, in its own process, with the result folder as its
// ---- working folder.

// The messages of a match between the thread that reads the log and builds
// them and the main thread, which alone runs the coach's chain. They go in
// batches of about 32 KiB, a few batches at most, so that the threads meet
// seldom: the chain, the faster of the two, waits until half the slots are
// full (or the match is read), so that it is woken once every few batches.
// In a batch each message is its kind byte, its length (4 bytes), its text
// and a zero byte, one after another.
class Message_Queue {
 public:
  // A message for the coach, or our team's name (known with the init reply).
  enum Kind : char { message = 'm', team_name = 't' };

  // Producer side.
  void add(Kind kind, const char* text, size_t length) {
    const uint32_t n = static_cast<uint32_t>(length);
    char head[1 + sizeof n];
    head[0] = static_cast<char>(kind);
    std::memcpy(head + 1, &n, sizeof n);
    filling_.append(head, sizeof head);
    filling_.append(text, n);
    filling_.push_back('\0');
    if (filling_.size() >= kBatchSize) hand_over();
  }
  void close() {
    hand_over();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }

  // Consumer side: the next batch swapped into *batch; false once closed
  // and empty.
  bool take(std::string* batch) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (count_ == 0) ready_.wait(lock, [this] { return count_ >= kWakeCount || closed_; });
    if (count_ == 0) return false;
    batch->swap(slots_[head_]);
    slots_[head_].clear();
    head_ = (head_ + 1) % kSlots;
    --count_;
    lock.unlock();
    room_.notify_one();
    return true;
  }

 private:
  static const int kSlots = 8;
  static const int kWakeCount = kSlots / 2;
  static const size_t kBatchSize = 32 * 1024;

  void hand_over() {
    if (filling_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return count_ < kSlots; });
    slots_[(head_ + count_) % kSlots].swap(filling_);
    const bool enough = ++count_ >= kWakeCount;
    lock.unlock();
    if (enough) ready_.notify_one();
    filling_.clear();
  }

  std::string filling_;  // the producer's own
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::string slots_[kSlots];
  int head_ = 0;
  int count_ = 0;
  bool closed_ = false;
};

struct Replay_Context {
  Message_Queue* queue;
  gamelog::Coach_Feed* feed;
};

// Runs in the reading thread.
void to_queue(void* context, const char* text, size_t length) {
  Replay_Context* r = static_cast<Replay_Context*>(context);
  if (std::strncmp(text, "(init ", 6) == 0) {
    const char* const name = r->feed->team_name(r->feed->our_side());
    r->queue->add(Message_Queue::team_name, name, std::strlen(name));
  }
  r->queue->add(Message_Queue::message, text, length);
}

int replay_match(TCore* core, const Options& options, const Match_Job& job) {
  if (chdir(job.folder.c_str()) != 0) {
    std::fprintf(stderr, "coach: %s: cannot enter %s: %s\n", job.path.c_str(), job.folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (std::freopen("report.txt", "w", stdout) == nullptr || std::freopen("coach.err", "w", stderr) == nullptr)
    return 1;
  const char* const file = job.path.c_str();
  // The settings' own messages went by once at the start; each match repeats them.
  if (!core->config_problems.empty())
    std::fprintf(stderr, "coach: %s: warning: %s\n", file, core->config_problems_text().c_str());

  gamelog::Game_Log_Reader reader;
  if (!reader.open(file)) {
    std::fprintf(stderr, "coach: %s: %s\n", file, reader.error().c_str());
    return 1;
  }
  TCoach_Parser parser(core, core->info, &core->cycle);
  parser.set_type_reports(false);  // the reader's notes name them, with the file
  core->parser = &parser;
  core->sbe = new TSBE(core, core->info, &core->cycle, "coachlog");
  core->make_statistics("coachlog");
  core->export_stats = true;

  Message_Queue queue;
  Replay_Context context{&queue, nullptr};
  gamelog::Coach_Feed feed(&to_queue, &context, replay_client_version(*core));
  context.feed = &feed;
  if (options.side >= 0)
    feed.choose_side(options.side);
  else
    feed.choose_team(options.team.empty() ? core->team_name : options.team.c_str());
  gamelog::Log_Truth truth;
  std::string truth_error;
  if (options.truth && !truth.open("truth.csv", &truth_error)) {
    std::fprintf(stderr, "coach: %s: %s\n", file, truth_error.c_str());
    return 1;
  }

  // The log is read, and the messages built, in a thread of their own,
  // ahead of the chain; the reader, the feed and the truth belong to it
  // until it is joined.
  std::thread reading([&] {
    for (gamelog::Item_Kind kind; (kind = reader.next()) != gamelog::item_end;) {
      if (!feed.take(reader, kind)) break;
      if (options.truth) truth.take(reader, kind);
    }
    queue.close();
  });
  bool name_too_long = false;
  std::string batch;
  while (queue.take(&batch)) {
    for (size_t at = 0; at < batch.size();) {
      const char kind = batch[at];
      uint32_t length = 0;
      std::memcpy(&length, batch.data() + at + 1, sizeof length);
      const char* const text = batch.c_str() + at + 1 + sizeof length;
      if (kind == Message_Queue::team_name) {
        // Our side is known now: the views tell our players by this name.
        if (length >= sizeof core->team_name) name_too_long = true;
        std::snprintf(core->team_name, sizeof core->team_name, "%s", text);
      } else {
        core->process_datagram(text);
      }
      at += 1 + sizeof length + length + 1;
    }
  }
  reading.join();
  if (name_too_long) {
    std::fprintf(stderr, "coach: %s: the team name is longer than the coach takes\n", file);
    return 1;
  }
  if (!feed.error().empty()) {
    std::fprintf(stderr, "coach: %s: %s\n", file, feed.error().c_str());
    return 1;
  }
  if (reader.failed()) {
    std::fprintf(stderr, "coach: %s: %s\n", file, reader.error().c_str());
    return 1;
  }
  int status = 0;
  if (!reader.warning().empty()) std::fprintf(stderr, "coach: %s: warning: %s\n", file, reader.warning().c_str());
  for (const std::vector<std::string>* notes : {&reader.notes(), &feed.notes()})
    for (const std::string& note : *notes) std::fprintf(stderr, "coach: %s: warning: %s\n", file, note.c_str());

  core->log_world_summary();
  Statistics_View view;
  if (core->exact_sbe != nullptr) {
    core->exact_sbe->log_report(true);
    view = statistics_view(*core->exact_sbe);
  } else {
    core->sbe->log_report(true);
    view = statistics_view(*core->sbe);
  }
  if (!export_statistics(view, core, *core->info, ".")) status = 1;
  if (options.truth) truth.finish(reader);
  if (status == 0 && options.page) {
    std::string problem;
    if (!page::write_match_page(view, *core, *core->info, ".", &problem))
      std::fprintf(stderr, "coach: %s: warning: match page not written: %s\n", file, problem.c_str());
  }
  std::fflush(stdout);
  delete core->exact_sbe;
  core->exact_sbe = nullptr;
  delete core->sbe;
  core->sbe = nullptr;
  core->parser = nullptr;
  core->close_log_files();
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// ---- The parent: result folders, workers, progress.

void print_progress(bool terminal, size_t done, size_t total, int failed) {
  if (!terminal) return;
  std::fprintf(stderr, "\rcoach --log: %zu of %zu matches done, %d failed", done, total, failed);
  std::fflush(stderr);
}

// Hands on what a worker wrote to its coach.err.
void relay_errors(const Match_Job& job, bool terminal) {
  const std::string path = job.folder + "/coach.err";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return;
  char line[4096];
  bool first = true;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "coach: ", 7) != 0) continue;  // only the coach's own lines
    if (first && terminal) std::fputs("\r\033[K", stderr);
    first = false;
    std::fputs(line, stderr);
  }
  std::fclose(f);
}

}  // namespace

bool is_log_run(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i)
    if (std::strcmp(argv[i], "--log") == 0) return true;
  return false;
}

// The exact statistics mode reads the flags of the views of client version
// 14, which the feed then writes from the shows' counters and bits.
int replay_client_version(const TConfig& config) {
  return config.statistics_mode == statistics_exact ? 14 : gamelog::kClassicClientVersion;
}

int run_log(int argc, char** argv) {
  Options options;
  const int bad = parse_options(argc, argv, &options);
  if (bad != 0) return bad;

  std::vector<std::string> files;
  for (const std::string& input : options.inputs) {
    struct stat info;
    if (stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      const size_t before = files.size();
      if (!folder_logs(absolute(input), &files)) {
        std::fprintf(stderr, "coach: cannot read the folder %s: %s\n", input.c_str(), std::strerror(errno));
        return 1;
      }
      if (files.size() == before) std::fprintf(stderr, "coach: no .rcg or .rcg.gz file in %s\n", input.c_str());
    } else {
      files.push_back(absolute(input));
    }
  }
  if (files.empty()) return 1;

  TTransfer link;  // never set up: nothing is sent during a replay
  TCore core(&link);
  core.get_config(argc, argv);
  core.assign_types = assign_types_off;  // a replay changes no player's type

  const std::string out = absolute(options.out);
  if (!make_folder(out)) {
    std::fprintf(stderr, "coach: cannot make the folder %s: %s\n", out.c_str(), std::strerror(errno));
    return 1;
  }
  std::vector<Match_Job> jobs(files.size());
  std::vector<std::string> used;
  for (size_t i = 0; i < files.size(); ++i) {
    jobs[i].path = files[i];
    std::string name = match_name(files[i]);
    std::string unique = name;
    for (int n = 2; std::find(used.begin(), used.end(), unique) != used.end(); ++n)
      unique = name + "-" + std::to_string(n);
    used.push_back(unique);
    jobs[i].folder = out + "/" + unique;
  }

  const int workers = std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : available_cores(),
                                                static_cast<int>(jobs.size())));
  const bool terminal = isatty(2) != 0;
  std::fflush(stdout);
  std::fflush(stderr);
  size_t next = 0;
  size_t done = 0;
  int running = 0;
  int failed = 0;
  long peak = 0;
  print_progress(terminal, done, jobs.size(), failed);
  while (done < jobs.size()) {
    while (running < workers && next < jobs.size()) {
      Match_Job& job = jobs[next++];
      if (!make_folder(job.folder)) {
        std::fprintf(stderr, "%scoach: %s: cannot make the folder %s: %s\n", terminal ? "\r\033[K" : "",
                     job.path.c_str(), job.folder.c_str(), std::strerror(errno));
        job.status = 1;
        ++failed;
        ++done;
        continue;
      }
      const pid_t pid = fork();
      if (pid == 0) {
        const int status = replay_match(&core, options, job);
        std::fflush(nullptr);
        std::exit(status);
      }
      if (pid < 0) {
        std::fprintf(stderr, "coach: cannot start a worker: %s\n", std::strerror(errno));
        job.status = 1;
        ++failed;
        ++done;
        continue;
      }
      job.pid = pid;
      ++running;
    }
    if (running == 0) break;
    int status = 0;
    rusage usage;
    const pid_t pid = wait4(-1, &status, 0, &usage);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Match_Job& job : jobs) {
      if (job.pid != pid) continue;
      job.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      job.peak_kib = usage.ru_maxrss;
      peak = std::max(peak, job.peak_kib);
      relay_errors(job, terminal);
      if (!WIFEXITED(status))
        std::fprintf(stderr, "coach: %s: the worker ended by signal %d\n", job.path.c_str(), WTERMSIG(status));
      if (job.status != 0) ++failed;
      --running;
      ++done;
      print_progress(terminal, done, jobs.size(), failed);
      break;
    }
  }
  if (terminal) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr, "coach --log: %zu %s read, %d failed; results in %s; peak memory of one match %ld KiB\n",
               jobs.size() - static_cast<size_t>(failed), jobs.size() - failed == 1 ? "match" : "matches", failed,
               out.c_str(), peak);
  return failed == 0 ? 0 : 1;
}
