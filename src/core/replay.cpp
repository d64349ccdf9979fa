// The offline run: the command line, the result folders, one worker process
// per match (as many at once as there are cores) and the match itself, fed
// message by message to the coach's per-cycle chain, which runs in the
// worker's main thread only.
#include "core/replay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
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
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "core/core.h"
#include "sbe/export.h"
#include "gamelog/feed.h"
#include "page/page.h"
#include "gamelog/reader.h"
#include "tournament/tournament.h"
#include "gamelog/truth.h"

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
  // The reading thread of a match may parse shows too: when each of its
  // three threads has a core of its own (else the sharing costs copies and
  // gains no time).
  bool share_parsing = true;
};

struct Match_Job {
  std::string path;    // absolute
  std::string folder;  // absolute
  pid_t pid = -1;
  int status = -1;
  long peak_kib = 0;
  std::string name;    // the result folder's name in the output folder
  std::string reason;  // why the match failed, as its worker said it
  int channel = -1;    // the read end of the worker's messages
  tournament::Match_Row row;  // its figures, once read
  bool have_figures = false;
};

// A worker's exit status when it could not start a thread or a process it
// needs (a process limit): the match is tried again once another ends.
const int kCannotStart = 75;

// Every file a worker may write into its result folder (besides the log
// texts the settings name), with the temporary names they are written
// under: cleared before each match, so that the folder holds only what that
// match wrote. A file the coach comes to write beside these goes here.
const char* const kResultFiles[] = {"report.txt",          "coach.err",
                                    "coachlog",            "events.csv",
                                    "summary.json",        "truth.csv",
                                    "world.txt",           "match_report.html",
                                    "opponent_types.json", "our_types.json",
                                    "events.csv.partial",  "summary.json.partial",
                                    "match_report.html.partial", "opponent_types.json.partial",
                                    "our_types.json.partial"};

// The tournament index in the output folder, written last and whole.
const char* const kIndexFiles[] = {"index.csv", "teams.csv", "index.html"};
// Held locked by a run for as long as it writes into the output folder.
const char kLockFile[] = ".coach-log.lock";
// The index's temporary names: this prefix, the runner's process id, a dot
// and the file's name.
const char kIndexTemporary[] = ".coach-log-";

// A name the output folder keeps for the run's own files: no result folder
// takes it.
bool reserved_name(const std::string& name) {
  if (name == kLockFile) return true;
  for (const char* index : kIndexFiles) {
    if (name == index) return true;
    const std::string dotted = std::string(".") + index;
    if (name.compare(0, std::strlen(kIndexTemporary), kIndexTemporary) == 0 && name.size() > dotted.size() &&
        name.compare(name.size() - dotted.size(), dotted.size(), dotted) == 0)
      return true;
  }
  return false;
}

const char kUsage[] =
    "usage: coach --log FILE|FOLDER... [--team NAME | --side l|r] [-o DIR] [--truth] [--no-page] [--jobs N] "
    "[-file CONF] [--statistics-mode classic|exact]\n";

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
  std::string rest = path;
  while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  if (rest.empty() || rest == ".") return cwd;
  return std::string(cwd) + "/" + rest;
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

// The files named as game logs in a folder and the folders within it, in
// name order (a folder's files before those of its folders). A folder
// reached again (by a link) is not read twice.
bool folder_logs(const std::string& folder, std::vector<std::string>* out,
                 std::vector<std::pair<dev_t, ino_t>>* seen) {
  struct stat self;
  if (stat(folder.c_str(), &self) == 0) {
    const std::pair<dev_t, ino_t> id(self.st_dev, self.st_ino);
    if (std::find(seen->begin(), seen->end(), id) != seen->end()) return true;
    seen->push_back(id);
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> names;
  std::vector<std::string> folders;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool log_name = ends_with(name, ".rcg") || ends_with(name, ".rcg.gz");
    const std::string path = folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
      // A symbolic link that leads nowhere, or round in a loop.
      if (log_name) std::fprintf(stderr, "coach: skipped %s: %s\n", path.c_str(), std::strerror(errno));
      continue;
    }
    if (S_ISDIR(info.st_mode))
      folders.push_back(path);
    else if (log_name && S_ISREG(info.st_mode))
      names.push_back(path);
    else if (log_name)
      // A FIFO, a device, a socket: a folder's logs are its plain files
      // (given by name, such a file is read).
      std::fprintf(stderr, "coach: skipped %s: not a regular file\n", path.c_str());
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  std::sort(folders.begin(), folders.end());
  out->insert(out->end(), names.begin(), names.end());
  for (const std::string& sub : folders)
    if (!folder_logs(sub, out, seen))
      std::fprintf(stderr, "coach: skipped the folder %s: %s\n", sub.c_str(), std::strerror(errno));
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
    } else if (word == "--statistics-mode") {
      const char* v = value("classic|exact");
      if (v == nullptr || (std::strcmp(v, "classic") != 0 && std::strcmp(v, "exact") != 0))
        return usage("--statistics-mode takes classic or exact");
      // The settings reader takes it.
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

// Texts between the threads of a match: the lines of the log from the
// thread that reads them to the one that parses them and builds the
// coach's messages, and those messages to the main thread, which alone
// runs the coach's chain. They go in batches of about 64 KiB, a few batches
// at most, so that the threads meet seldom: the consumer, when it is the
// faster, waits until half the slots are full (or the producer is done), and
// the producer, when it is, until half are free, so that either is woken
// once every few batches. In a batch each text is its kind byte, its number
// (8 bytes: a line's number), its length (4 bytes), the text and a zero
// byte, one after another; 16 zero bytes close the batch, so that a scan
// may look a little past a text's end.
class Text_Queue {
 public:
  // A message for the coach, a global view as its values, our team's name
  // (known with the init reply), a line of the log, or a show parsed.
  enum Kind : char { message = 'm', view_values = 'v', team_name = 't', line = 'l', parsed_show = 's' };
  static const size_t kSlack = 16;

  // Producer side.
  void add(Kind kind, const char* text, size_t length, long long number = 0) {
    std::memcpy(room(kind, length, number), text, length);
    if (filling_.size() >= kBatchSize) hand_over();
  }
  // The same, the text written by write(place) into its length of room.
  template <typename Write>
  void add_written(Kind kind, size_t length, long long number, Write write) {
    write(room(kind, length, number));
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
  // Producer side, when it fails (out of memory, say): what it was filling
  // is thrown away, and the queue closed without a byte more allocated.
  void abandon() {
    filling_.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }
  // Consumer side, when it stops early: the producer's further batches are
  // thrown away, and it is told so by stopped().
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      count_ = 0;
    }
    room_.notify_one();
  }
  bool stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
  }
  // The consumer has half the slots or more waiting for it.
  bool behind() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ >= kWakeCount;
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
    // A producer that found the slots full waits until half are free.
    const bool room = --count_ == kSlots - kWakeCount;
    lock.unlock();
    if (room) room_.notify_one();
    return true;
  }

  // Calls each(kind, text, length, number) for the texts of a batch, the
  // text writable and followed by its zero byte and kSlack readable bytes.
  template <typename Each>
  static void each(std::string* batch, Each each) {
    char* const data = &(*batch)[0];
    const size_t size = batch->size() - kSlack;
    for (size_t at = 0; at < size;) {
      long long number = 0;
      uint32_t length = 0;
      std::memcpy(&number, data + at + 1, sizeof number);
      std::memcpy(&length, data + at + 1 + sizeof number, sizeof length);
      char* const text = data + at + 1 + sizeof number + sizeof length;
      if (!each(static_cast<Kind>(data[at]), text, length, number)) return;
      at += 1 + sizeof number + sizeof length + length + 1;
    }
  }

 private:
  static const int kSlots = 8;
  static const int kWakeCount = kSlots / 2;
  static const size_t kBatchSize = 64 * 1024;

  // The head of a text of length bytes, and room for the text and its
  // zero byte after it; returns where the text goes.
  char* room(Kind kind, size_t length, long long number) {
    const uint32_t n = static_cast<uint32_t>(length);
    char head[1 + sizeof number + sizeof n];
    head[0] = static_cast<char>(kind);
    std::memcpy(head + 1, &number, sizeof number);
    std::memcpy(head + 1 + sizeof number, &n, sizeof n);
    filling_.append(head, sizeof head);
    const size_t at = filling_.size();
    filling_.resize(at + n + 1);
    return &filling_[at];
  }

  void hand_over() {
    if (filling_.empty()) return;
    filling_.append(kSlack, '\0');
    std::unique_lock<std::mutex> lock(mutex_);
    if (count_ == kSlots) room_.wait(lock, [this] { return count_ <= kSlots - kWakeCount || stopped_; });
    if (!stopped_) {
      slots_[(head_ + count_) % kSlots].swap(filling_);
      ++count_;
    }
    const bool enough = count_ >= kWakeCount;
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
  bool stopped_ = false;
};

struct Replay_Context {
  Text_Queue* queue;
  gamelog::Coach_Feed* feed;
};

// Runs in the reading thread.
void to_queue(void* context, const char* text, size_t length) {
  Replay_Context* r = static_cast<Replay_Context*>(context);
  if (std::strncmp(text, "(init ", 6) == 0) {
    const char* const name = r->feed->team_name(r->feed->our_side());
    r->queue->add(Text_Queue::team_name, name, std::strlen(name));
  }
  r->queue->add(Text_Queue::message, text, length);
}

// Runs in the parsing thread.
void values_to_queue(void* context, const gamelog::View_Values& view) {
  static_cast<Replay_Context*>(context)->queue->add_written(
      Text_Queue::view_values, view.used_size(), 0,
      [&view](char* place) { std::memcpy(place, &view, view.used_size()); });
}

// A global view given as values, to the chain as its text would have been.
void take_view_values(TCore* core, const char* bytes, size_t length) {
  gamelog::View_Values view;
  Seen_Player players[2 * gamelog::kTeamSize];
  std::memcpy(&view, bytes, std::min(length, sizeof view));
  float ball[4];
  const int count = view_players(view, ball, players);
  core->process_global_view(view.cycle, ball, players, count);
}

// A file the worker names, as the user finds it: in the result folder
// unless its name says otherwise.
std::string in_folder(const Match_Job& job, const std::string& file) {
  if (!file.empty() && file[0] == '/') return file;
  return job.folder + "/" + (file.compare(0, 2, "./") == 0 ? file.substr(2) : file);
}

// What a caught exception says, for a failed match's line.
std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return std::string("failed: ") + e.what();
  } catch (...) {
  }
  return "failed for an unknown reason";
}

// The match failed: one line in coach.err, and *reason for the parent's
// line. Returns the failure status.
int match_failed(const Match_Job& job, const std::string& why, std::string* reason) {
  std::fprintf(stderr, "coach: %s: %s\n", job.path.c_str(), why.c_str());
  *reason = why;
  return 1;
}

// Each worker tells the runner on a pipe of its own, one line each, why its
// match failed ("F REASON") and the match's figures for the index ("R
// FIGURES"), so that a full disk cannot swallow them. The lines are short
// beside what a pipe holds: the worker never waits on them.
int g_channel = -1;  // in a worker: the write end

void send_line(char kind, const std::string& text) {
  if (g_channel < 0 || text.empty()) return;
  std::string line = std::string(1, kind) + " " + text.substr(0, 2000);
  for (size_t i = 2; i < line.size(); ++i)
    if (line[i] == '\n' || line[i] == '\r') line[i] = ' ';
  line += '\n';
  ssize_t ignored = write(g_channel, line.data(), line.size());
  (void)ignored;
}

// The match's key figures for the tournament index, from the export's
// events and the estimator's possession counters; left team first.
tournament::Match_Row index_figures(const Statistics_View& view, const TInfo& info, const char* mode) {
  tournament::Match_Row row;
  row.mode = mode;
  row.cycles = view.last_cycle;
  const int ours = info.side == side_left ? 0 : 1;
  tournament::Team_Figures* const team = row.teams;
  team[ours].name = info.our_team_name;
  team[1 - ours].name = info.their_team_name;
  team[ours].goals = info.our_score;
  team[1 - ours].goals = info.their_score;
  team[ours].possession_cycles = view.our_stats->cycles_have_ball();
  team[1 - ours].possession_cycles = view.their_stats->cycles_have_ball();
  for (const Export_Event& e : collect_events(view, info)) {
    tournament::Team_Figures& t = team[e.side1 == side_left ? 0 : 1];
    const std::string type = e.type;
    if (type == "pass") {
      ++t.passes;
      if (e.success) ++t.passes_completed;
      if (!e.success && e.has_second && e.side2 != e.side1) ++team[e.side2 == side_left ? 0 : 1].interceptions;
    } else if (type == "dribble") {
      ++t.dribbles;
    } else if (type.compare(0, 5, "shot_") == 0) {
      ++t.shots;
      if (type == "shot_goal")
        ++t.shots_goal;
      else if (type == "shot_missed")
        ++t.shots_missed;
      else if (type == "shot_caught")
        ++t.shots_caught;
      else if (type == "shot_offside")
        ++t.shots_offside;
      else
        ++t.shots_other;
    }
  }
  return row;
}

int replay_match(TCore* core, const Options& options, const Match_Job& job, std::string* reason) {
  if (chdir(job.folder.c_str()) != 0) {
    *reason = "cannot enter " + job.folder + ": " + std::strerror(errno);
    return 1;
  }
  for (const char* name : {"report.txt", "coach.err"}) {
    if (std::freopen(name, "w", name[0] == 'r' ? stdout : stderr) == nullptr) {
      *reason = "cannot write " + in_folder(job, name) + ": " + std::strerror(errno);
      return 1;
    }
  }
  const char* const file = job.path.c_str();
  // The settings' own messages went by once at the start; each match repeats them.
  if (!core->config_problems.empty())
    std::fprintf(stderr, "coach: %s: warning: %s\n", file, core->config_problems_text().c_str());

  // Its own thread reads the file: the source needs none of its own.
  gamelog::Game_Log_Reader reader;
  if (!reader.open(file, false)) return match_failed(job, reader.error(), reason);
  TCoach_Parser parser(core, core->info, &core->cycle);
  parser.set_type_reports(false);  // the reader's notes name them, with the file
  core->parser = &parser;
  core->sbe = new TSBE(core, core->info, &core->cycle, "coachlog");
  core->make_statistics("coachlog");
  core->export_stats = true;
  // The views the feed builds carry the log's numbers, four decimals each.
  core->opponent_types.set_decimals(4);
  core->set_world_dump_path("world.txt");
  if ((core->exact_sbe != nullptr ? core->exact_sbe->log_file : core->sbe->log_file) == nullptr) {
    // The result folder was made for this match: a pass log that cannot be
    // opened there is a failed write, not a disabled log.
    std::FILE* again = std::fopen("coachlog", "w");
    const int error = errno;
    if (again != nullptr) std::fclose(again);
    return match_failed(job, "cannot write " + in_folder(job, "coachlog") + ": " + std::strerror(error), reason);
  }

  Text_Queue lines;
  Text_Queue queue;
  Replay_Context context{&queue, nullptr};
  gamelog::Coach_Feed feed(&to_queue, &context, replay_client_version(*core));
  context.feed = &feed;
  // The views go to the chain as their values, read once; as texts when
  // the log files would show them.
  if (!core->print_on_screen && !core->save_log) feed.give_views(&values_to_queue, &context);
  if (options.side >= 0)
    feed.choose_side(options.side);
  else if (!options.team.empty())
    feed.choose_team(options.team.c_str());
  else
    feed.choose_team_or_left(core->team_name);  // a league's log need not name our team
  gamelog::Log_Truth truth;
  std::string truth_error;
  if (options.truth && !truth.open("truth.csv", &truth_error))
    return match_failed(job, "cannot write " + in_folder(job, "truth.csv") + truth_error.substr(truth_error.find(':')),
                        reason);

  // Three threads work on the match at once, each on what the one before
  // has done: one reads (and inflates) the log and cuts it into lines
  // (reader), one parses them and builds the messages (items; the feed and
  // the truth are its own), and this one runs the chain. Each owns what it
  // works with until it is joined.
  // A thread that fails (out of memory, say) keeps why for the match's
  // line, and closes what it hands on: the others end as at the end of the
  // log, and the match fails.
  std::exception_ptr reading_failure;
  std::exception_ptr parsing_failure;
  // Made before the first thread starts: a failure from here on is one of
  // a thread's, or comes once they are joined.
  gamelog::Game_Log_Reader items;
  std::thread reading([&] {
    try {
      while (reader.next_whole_line() && !lines.stopped()) {
        // When the parsing thread is behind, this one parses shows too.
        if (options.share_parsing && std::strncmp(reader.line(), "(show ", 6) == 0 && lines.behind() &&
            reader.parse_current_show()) {
          lines.add_written(Text_Queue::parsed_show, reader.parsed_show_size() + reader.line_length(),
                            reader.line_number(), [&](char* record) { reader.write_parsed_show(record); });
          continue;
        }
        lines.add(Text_Queue::line, reader.line(), reader.line_length(), reader.line_number());
        // A malformed show goes on, to fail where the rest are parsed.
        if (reader.failed()) break;
      }
      lines.close();
    } catch (...) {
      reading_failure = std::current_exception();
      lines.abandon();
    }
  });
  auto parse = [&] {
    try {
      bool going = true;
      std::string batch;
      while (going && lines.take(&batch)) {
        // The main thread failed: nothing more is wanted.
        if (queue.stopped()) {
          going = false;
          break;
        }
        Text_Queue::each(&batch, [&](Text_Queue::Kind what, char* text, uint32_t length, long long number) {
          const gamelog::Item_Kind kind = what == Text_Queue::parsed_show
                                              ? items.take_parsed_show(text, length, static_cast<long>(number))
                                              : items.take_line(text, length, static_cast<long>(number));
          going = kind != gamelog::item_end && feed.take(items, kind);
          if (going && options.truth) truth.take(items, kind);
          return going;
        });
      }
      if (going) {
        items.take_end(reader);
      } else {
        lines.stop();
        while (lines.take(&batch)) {
        }
      }
      queue.close();
    } catch (...) {
      parsing_failure = std::current_exception();
      lines.stop();
      queue.abandon();
    }
  };
  std::thread parsing;
  try {
    parsing = std::thread(parse);
  } catch (...) {
    // No thread to parse: the reading one is stopped before the failure
    // goes on (a process limit, told by the worker's status).
    lines.stop();
    reading.join();
    throw;
  }
  bool name_too_long = false;
  std::string batch;
  try {
    while (queue.take(&batch)) {
      Text_Queue::each(&batch, [&](Text_Queue::Kind kind, char* text, uint32_t length, long long) {
        if (kind == Text_Queue::team_name) {
          // Our side is known now: the views tell our players by this name.
          if (length >= sizeof core->team_name) name_too_long = true;
          std::snprintf(core->team_name, sizeof core->team_name, "%s", text);
        } else if (kind == Text_Queue::view_values) {
          take_view_values(core, text, length);
        } else {
          core->process_datagram(text);
        }
        return true;
      });
    }
  } catch (...) {
    // The other two are stopped and joined before the failure goes on.
    queue.stop();
    lines.stop();
    parsing.join();
    reading.join();
    throw;
  }
  parsing.join();
  reading.join();
  for (const std::exception_ptr& failure : {reading_failure, parsing_failure})
    if (failure) return match_failed(job, failure_text(failure), reason);
  if (name_too_long) return match_failed(job, "the team name is longer than the coach takes", reason);
  if (!feed.error().empty()) return match_failed(job, feed.error(), reason);
  if (items.failed()) return match_failed(job, items.error(), reason);
  if (!feed.note().empty()) std::fprintf(stderr, "coach: %s: %s\n", file, feed.note().c_str());
  if (!items.warning().empty()) std::fprintf(stderr, "coach: %s: warning: %s\n", file, items.warning().c_str());
  for (const std::vector<std::string>* notes : {&items.notes(), &feed.notes()})
    for (const std::string& note : *notes) std::fprintf(stderr, "coach: %s: warning: %s\n", file, note.c_str());

  core->log_world_summary();
  const Statistics_View view =
      core->exact_sbe != nullptr ? statistics_view(*core->exact_sbe) : statistics_view(*core->sbe);
  if (core->exact_sbe != nullptr)
    core->exact_sbe->log_report(true);
  else
    core->sbe->log_report(true);
  export_statistics(view, core, *core->info, ".");
  if (core->follows_types()) core->report_opponent_types(".");
  send_line('R', tournament::encode_figures(
                     index_figures(view, *core->info, core->exact_sbe != nullptr ? "exact" : "classic")));
  if (options.truth) {
    truth.finish(items);
    if (!truth.close(&truth_error)) {
      std::fprintf(stderr, "coach: %s\n", truth_error.c_str());
      core->note_output_failure("truth.csv", truth_error.substr(truth_error.find(": ") + 2));
    }
  }
  core->close_world_dump();
  core->close_pass_log();
  std::fflush(stdout);
  if (core->output_failures().empty() && options.page) {
    std::string problem;
    if (!page::write_match_page(view, *core, *core->info, ".", &problem)) {
      std::fprintf(stderr, "coach: cannot write %s: %s\n", page::kPageFile, problem.c_str());
      core->note_output_failure(page::kPageFile, problem);
    }
  }
  std::fflush(stdout);
  delete core->exact_sbe;
  core->exact_sbe = nullptr;
  delete core->sbe;
  core->sbe = nullptr;
  core->parser = nullptr;
  core->close_log_files();

  // The report is written in full, or the match failed.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0)
    core->note_output_failure("report.txt", std::strerror(errno != 0 ? errno : EIO));
  if (core->output_failures().empty()) return 0;
  std::string why;
  for (const std::string& failure : core->output_failures())
    why += (why.empty() ? "cannot write " : "; cannot write ") + in_folder(job, failure);
  return match_failed(job, why, reason);
}

// ---- The parent: result folders, workers, progress.

void print_progress(bool terminal, size_t done, size_t total, int failed) {
  if (!terminal) return;
  std::fprintf(stderr, "\rcoach --log: %zu of %zu matches done, %d failed", done, total, failed);
  std::fflush(stderr);
}

// Hands on the messages a worker wrote to its coach.err, each naming the
// match's file.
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
    if (std::strncmp(line, named.c_str(), named.size()) == 0)
      std::fputs(line, stderr);
    else
      std::fprintf(stderr, "%s%s", named.c_str(), line + 7);
  }
  std::fclose(f);
}

// The one line of a failed match.
void say_failed(const Match_Job& job, bool terminal, const std::string& note) {
  std::fprintf(stderr, "%scoach: %s: %s%s\n", terminal ? "\r\033[K" : "", job.path.c_str(), job.reason.c_str(),
               note.c_str());
}

// Empties a result folder of what an earlier run wrote there: the files
// the runner writes, and the log texts' files the settings name inside it.
bool clear_result_folder(const Match_Job& job, const TConfig& config, std::string* problem) {
  std::vector<std::string> names(std::begin(kResultFiles), std::end(kResultFiles));
  for (const char* log : {config.rlog_file, config.rerr_file})
    if (log[0] != '\0' && std::strchr(log, '/') == nullptr && std::strcmp(log, ".") != 0 &&
        std::strcmp(log, "..") != 0)
      names.push_back(log);
  for (const std::string& name : names) {
    const std::string path = job.folder + "/" + name;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      *problem = "cannot clear the result folder: cannot remove " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// In the runner, once the worker has ended.
void take_lines(Match_Job* job) {
  if (job->channel < 0) return;
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(job->channel, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(job->channel);
  job->channel = -1;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.size() < 2 || line[1] != ' ') continue;
    if (line[0] == 'F') job->reason = line.substr(2);
    if (line[0] == 'R') job->have_figures = tournament::decode_figures(line.substr(2), &job->row);
  }
}

// A failed match leaves no empty files behind: its coach.err, when it has
// something to say, tells why.
void remove_empty_files(const Match_Job& job) {
  for (const char* name : kResultFiles) {
    const std::string path = job.folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) unlink(path.c_str());
  }
}

bool write_new_file(const std::string& path, const std::string& text, std::string* error);

// The tournament index in the output folder: every match a row, in the
// order of the inputs, the inputs that are not there at the end.
bool write_index(const std::string& out, const std::vector<Match_Job>& jobs, const std::vector<std::string>& missing,
                 std::string* problem) {
  std::vector<tournament::Match_Row> rows;
  for (const Match_Job& job : jobs) {
    tournament::Match_Row row = job.have_figures ? job.row : tournament::Match_Row();
    row.file = job.path;
    row.folder = job.name;
    if (job.status < 0)
      row.error = "not read";
    else if (job.status != 0)
      row.error = job.reason.empty() ? "failed" : job.reason;
    else if (!job.have_figures)
      row.error = "its figures did not reach the runner";
    row.page = access((job.folder + "/match_report.html").c_str(), F_OK) == 0;
    rows.push_back(row);
  }
  for (const std::string& input : missing) {
    tournament::Match_Row row;
    row.file = absolute(input);
    row.error = "the file does not exist";
    rows.push_back(row);
  }
  const std::string texts[] = {tournament::index_csv(rows), tournament::teams_csv(rows),
                               tournament::index_html(rows)};
  // All three under names of this run's own, then each put in its place:
  // the folder holds the whole new index or, when that fails, none.
  const size_t count = sizeof kIndexFiles / sizeof kIndexFiles[0];
  std::vector<std::string> temporary;
  for (const char* name : kIndexFiles)
    temporary.push_back(out + "/" + kIndexTemporary + std::to_string(getpid()) + "." + name);
  auto remove_all = [&](size_t placed) {
    for (size_t i = 0; i < count; ++i) unlink((i < placed ? out + "/" + kIndexFiles[i] : temporary[i]).c_str());
  };
  for (size_t i = 0; i < count; ++i) {
    std::string error;
    if (!write_new_file(temporary[i], texts[i], &error)) {
      *problem = "cannot write " + out + "/" + kIndexFiles[i] + ": " + error + " (no index written)";
      remove_all(0);
      return false;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (std::rename(temporary[i].c_str(), (out + "/" + kIndexFiles[i]).c_str()) != 0) {
      *problem = "cannot write " + out + "/" + kIndexFiles[i] + ": " + std::strerror(errno) + " (no index written)";
      remove_all(i);
      return false;
    }
  }
  return true;
}

// A file written whole, or false with why (the file then removed).
bool write_new_file(const std::string& path, const std::string& text, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  size_t at = 0;
  int failure = 0;
  while (at < text.size() && failure == 0) {
    const ssize_t wrote = write(fd, text.data() + at, text.size() - at);
    if (wrote > 0)
      at += static_cast<size_t>(wrote);
    else if (wrote < 0 && errno != EINTR)
      failure = errno;
    else if (wrote == 0)
      failure = EIO;
  }
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    *error = std::strerror(failure);
    unlink(path.c_str());
    return false;
  }
  return true;
}

// Takes the output folder for this run: its lock (held until the run ends,
// and then released by the system however it ends), then the earlier
// index and what an earlier run that was killed left of its own, so that
// no index of an earlier run describes result folders this one rewrites.
// Returns 0, or the exit status with the line said.
int take_output_folder(const std::string& out) {
  const std::string lock_path = out + "/" + kLockFile;
  const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (lock < 0) {
    std::fprintf(stderr, "coach --log: cannot lock the output folder: cannot open %s: %s\n", lock_path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      std::fprintf(stderr,
                   "coach --log: %s is in use by another coach --log run: two runs cannot write one output "
                   "folder; wait for it to end, or give another -o\n",
                   out.c_str());
      close(lock);
      return 2;
    }
    std::fprintf(stderr, "coach --log: cannot lock the output folder %s: %s\n", out.c_str(), std::strerror(errno));
    close(lock);
    return 1;
  }
  // The lock stays open (and so held) for the rest of the run.
  for (const char* name : kIndexFiles) {
    const std::string path = out + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;  // said when the index is written
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "coach --log: cannot remove the earlier index %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  if (DIR* dir = opendir(out.c_str())) {
    std::vector<std::string> left;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != kLockFile && reserved_name(name)) left.push_back(out + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : left) {
      struct stat info;
      if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(path.c_str());
    }
  }
  return 0;
}

// SIGINT and SIGTERM stop the whole run: the handler ends every worker
// (with what it started) at once, the parent waits for them and then ends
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

// The worker process: its own process group (the parent stops it with all
// it started), ended with the parent, then the match.
[[noreturn]] void run_worker(TCore* core, const Options& options, const Match_Job& job, pid_t parent,
                             const sigset_t& old_mask) {
  set_stop_handlers(SIG_DFL);
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  std::string reason;
  int status = 1;
  try {
    status = replay_match(core, options, job, &reason);
  } catch (const std::system_error& e) {
    // A thread that could not be started: a process limit.
    const bool limit = e.code() == std::errc::resource_unavailable_try_again;
    status = limit ? kCannotStart : 1;
    reason = std::string(limit ? "cannot start a thread: " : "") + e.what();
    std::fprintf(stderr, "coach: %s: %s\n", job.path.c_str(), reason.c_str());
  } catch (const std::bad_alloc&) {
    status = 1;
    reason = "out of memory";
    std::fprintf(stderr, "coach: %s: %s\n", job.path.c_str(), reason.c_str());
  } catch (const std::exception& e) {
    status = 1;
    reason = e.what();
    std::fprintf(stderr, "coach: %s: %s\n", job.path.c_str(), reason.c_str());
  }
  if (status == 0 && std::ferror(stderr) != 0) {
    status = 1;
    reason = "cannot write " + job.folder + "/coach.err: a message to it was lost";
  }
  if (status != 0) send_line('F', reason);
  std::fflush(nullptr);
  // A worker that could not start ends at once: what runs at exit (a leak
  // checker, say) might need the very threads it could not have.
  if (status == kCannotStart) _exit(status);
  std::exit(status);
}

// The settings' problems bear on every match: a read match repeats them in
// a warning line of its own, a failed one at the end of its one line.
std::string settings_note(const TCore& core) {
  if (core.config_problems.empty()) return std::string();
  return " (settings: " + core.config_problems_text() + ")";
}

}  // namespace

bool is_log_run(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i)
    if (std::strcmp(argv[i], "--log") == 0) return true;
  return false;
}

int view_players(const gamelog::View_Values& view, float ball[4], Seen_Player* players) {
  auto value = [](const gamelog::Decimal& d) { return TCoach_Parser::decimal_float(d.mantissa, d.fraction, d.negative); };
  for (int i = 0; i < 4; ++i) ball[i] = value(view.ball[i]);
  const int count = std::max(0, std::min(view.count, 2 * gamelog::kTeamSize));
  for (int i = 0; i < count; ++i) {
    const gamelog::View_Player& p = view.players[i];
    Seen_Player& seen = players[i];
    seen.team = view.names[p.side != 0 ? 1 : 0];
    seen.unum = p.unum;
    seen.goalie = p.goalie;
    seen.x = value(p.numbers[0]);
    seen.y = value(p.numbers[1]);
    seen.vx = value(p.numbers[2]);
    seen.vy = value(p.numbers[3]);
    seen.body = static_cast<float>(p.body);
    seen.neck = static_cast<float>(p.neck);
    seen.action = p.action;
    seen.card = p.card;
  }
  return count;
}

// The exact statistics mode reads the flags of the views of client version
// 14, which the feed then writes from the shows' counters and bits.
int replay_client_version(const TConfig& config) {
  return config.statistics_mode == statistics_exact ? 14 : gamelog::kClassicClientVersion;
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
  for (const std::string& input : options.inputs) relative = relative || input[0] != '/';
  char cwd[PATH_MAX];
  if (relative && getcwd(cwd, sizeof cwd) == nullptr) {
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
  std::vector<std::string> missing;
  for (const std::string& input : options.inputs) {
    struct stat info;
    if (stat(input.c_str(), &info) != 0) {
      const int error = errno;
      std::fprintf(stderr, "coach: %s: %s\n", absolute(input).c_str(),
                   error == ENOENT ? "the file does not exist" : (std::string("cannot read: ") + std::strerror(error)).c_str());
      missing.push_back(input);
    } else if (S_ISDIR(info.st_mode)) {
      const size_t before = files.size();
      std::vector<std::pair<dev_t, ino_t>> seen;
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
  const std::string note = settings_note(core);
  core.assign_types = assign_types_off;  // a replay changes no player's type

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
    std::string unique = name;
    // The index's own names go to no result folder.
    for (int n = 2; reserved_name(unique) || std::find(used.begin(), used.end(), unique) != used.end(); ++n)
      unique = name + "-" + std::to_string(n);
    used.push_back(unique);
    jobs[i].folder = out + "/" + unique;
    jobs[i].name = unique;
  }

  const int workers = std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : available_cores(),
                                                static_cast<int>(jobs.size())));
  options.share_parsing = available_cores() >= 3 * workers;
  const bool terminal = isatty(2) != 0;
  std::fflush(stdout);
  std::fflush(stderr);

  std::vector<sig_atomic_t> slots(static_cast<size_t>(workers), 0);
  g_worker_pids = slots.data();
  g_worker_slots = workers;
  set_stop_handlers(&stop_workers);
  sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, SIGINT);
  sigaddset(&stop_set, SIGTERM);
  const pid_t parent = getpid();

  std::vector<size_t> waiting;  // the matches still to start, the next one last
  for (size_t i = jobs.size(); i-- > 0;) waiting.push_back(i);
  size_t done = 0;
  int running = 0;
  int failed = static_cast<int>(missing.size());
  const size_t total = jobs.size() + missing.size();
  long peak = 0;
  // A worker could not start: no other starts until a running one ends;
  // with none running, a few more tries, then the run gives up.
  bool held_back = false;
  int tries_alone = 0;
  // After one could not start, no more run at once than were running then
  // (one when none was), and one more after each that ends: workers started
  // together would share out the last processes and threads and all fail.
  int limit = workers;
  std::string cannot_start;
  bool gave_up = false;
  print_progress(terminal, done + missing.size(), total, failed);
  for (;;) {
    while (!held_back && running < limit && !waiting.empty() && g_stop_signal == 0) {
      Match_Job& job = jobs[waiting.back()];
      std::string problem;
      if (!make_folder(job.folder)) {
        problem = "cannot make the folder " + job.folder + ": " + std::strerror(errno);
      } else if (!clear_result_folder(job, core, &problem)) {
      }
      if (!problem.empty()) {
        waiting.pop_back();
        job.reason = problem;
        job.status = 1;
        say_failed(job, terminal, note);
        ++failed;
        ++done;
        print_progress(terminal, done + missing.size(), total, failed);
        continue;
      }
      int channel[2];
      if (pipe2(channel, O_CLOEXEC) != 0) {
        cannot_start = std::string("cannot open a pipe to a worker: ") + std::strerror(errno);
        held_back = true;
        break;
      }
      sigset_t old_mask;
      sigprocmask(SIG_BLOCK, &stop_set, &old_mask);
      const pid_t pid = fork();
      if (pid == 0) {
        close(channel[0]);
        g_channel = channel[1];
        run_worker(&core, options, job, parent, old_mask);
      }
      close(channel[1]);
      if (pid < 0) {
        cannot_start = std::string("cannot start a worker process: ") + std::strerror(errno);
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        close(channel[0]);
        held_back = true;
        limit = std::max(1, running);
        break;
      }
      fcntl(channel[0], F_SETFL, O_NONBLOCK);
      job.channel = channel[0];
      setpgid(pid, pid);
      add_worker(pid);
      sigprocmask(SIG_SETMASK, &old_mask, nullptr);
      waiting.pop_back();
      job.pid = pid;
      job.reason.clear();
      ++running;
    }
    if (running == 0) {
      if (waiting.empty() || g_stop_signal != 0) break;
      // Nothing runs and the next match could not start.
      if (++tries_alone > 3) {
        gave_up = true;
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
    for (size_t i = 0; i < jobs.size(); ++i) {
      Match_Job& job = jobs[i];
      if (job.pid != pid) continue;
      job.pid = -1;
      take_lines(&job);
      --running;
      if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotStart && g_stop_signal == 0) {
        // Tried again once another worker ends (or, alone, after a pause).
        cannot_start = job.reason;
        waiting.push_back(i);
        held_back = true;
        limit = std::max(1, running);
        break;
      }
      if (g_stop_signal != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) break;  // stopped, not done
      held_back = false;
      tries_alone = 0;
      limit = std::min(workers, limit + 1);
      job.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      job.peak_kib = usage.ru_maxrss;
      peak = std::max(peak, job.peak_kib);
      if (job.status == 0) {
        relay_errors(job, terminal);
      } else if (g_stop_signal == 0) {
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
      break;
    }
  }
  if (terminal) std::fputs("\r\033[K", stderr);
  if (g_stop_signal != 0) {
    const int signal_number = g_stop_signal;
    std::fprintf(stderr, "coach --log: stopped by signal %d; %zu of %zu matches done; results in %s\n",
                 signal_number, done + missing.size(), total, out.c_str());
    std::fflush(stderr);
    set_stop_handlers(SIG_DFL);
    raise(signal_number);
    return 128 + signal_number;
  }
  const size_t read = done + missing.size() - static_cast<size_t>(failed);
  std::string index_problem;
  const bool indexed = write_index(out, jobs, missing, &index_problem);
  if (!indexed) std::fprintf(stderr, "coach --log: %s\n", index_problem.c_str());
  if (gave_up) {
    std::fprintf(stderr,
                 "coach --log: stopped: no worker can start (%s); %zu %s read, %d failed, %zu not read; results in %s\n",
                 cannot_start.c_str(), read, read == 1 ? "match" : "matches", failed, waiting.size(), out.c_str());
    return 1;
  }
  std::fprintf(stderr, "coach --log: %zu %s read, %d failed; results in %s; peak memory of one match %ld KiB\n", read,
               read == 1 ? "match" : "matches", failed, out.c_str(), peak);
  return failed == 0 && indexed ? 0 : 1;
}
