// One match of the offline run, fed message by message to the coach's
// per-cycle chain, which runs in the worker's main thread only.
#include "runner/match_pipeline.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "sbe/export.h"
#include "gamelog/feed.h"
#include "runner/finish.h"
#include "gamelog/reader.h"
#include "runner/replay.h"
#include "runner/run_index.h"
#include "runner/text_queue.h"
#include "tournament/tournament.h"
#include "gamelog/truth.h"
#include "runner/worker_pool.h"

static_assert(gamelog::kLongestServerMessage == static_cast<size_t>(kMessageSize),
              "a recorded match reaches the chain cut where a live datagram is cut");

namespace runner {

namespace {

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
  // A failure's reason is for people and is cut at 2000 characters (said
  // so); the figures and the roles are data and go whole: the runner reads
  // the channel to its end.
  const bool cut = kind == 'F' && text.size() > 2000;
  std::string line = std::string(1, kind) + " " + (cut ? text.substr(0, 2000) + " (cut)" : text);
  for (size_t i = 2; i < line.size(); ++i)
    if (line[i] == '\n' || line[i] == '\r') line[i] = ' ';
  line += '\n';
  ssize_t ignored = write(g_channel, line.data(), line.size());
  (void)ignored;
}

// The roles file of our team from where its players played, and the
// tally to the runner for the pooled file. No file when none of our players
// was in the view in play_on.
void write_roles(TCore* core, const Coach2002::Role_Tally& roles) {
  const std::string team = core->team_name;
  const std::string text = Coach2002::roles_file_text(roles, team, 1);
  if (text.empty()) return;
  std::string error;
  if (!write_new_file("roles.conf", text, &error)) {
    std::fprintf(stderr, "coach: cannot write roles.conf: %s\n", error.c_str());
    core->note_output_failure("roles.conf", error);
    return;
  }
  if (!team.empty() && team.find_first_of(" \t") == std::string::npos) send_line('P', team + " " + roles.encode());
}

}  // namespace

}  // namespace runner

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

namespace runner {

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
  core->own_types.set_decimals(4);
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
          if (going) truth.take(items, kind);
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
  // Where our players played, from each view (for the roles file).
  Coach2002::Role_Tally roles;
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
          roles.observe(*core->info, core->cycle);
        } else {
          core->process_datagram(text);
          if (std::strncmp(text, "(see_global ", 12) == 0) roles.observe(*core->info, core->cycle);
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

  // The end of the match as at the end of a live one, into the result
  // folder; the match page only when nothing has failed to be written.
  // The truth counts whatever is asked of it: the game log's counts go into
  // the summary, the page and the index.
  truth.finish(items);
  const std::string incomplete = items.warning().compare(0, 9, "cut short") == 0 ? items.warning() : std::string();
  Finish_Steps steps;
  steps.folder = ".";
  steps.log_counts = &truth.counts();
  steps.page = options.page && core->output_failures().empty();
  steps.before_close = [&](const Statistics_View& view) {
    send_line('R', tournament::encode_figures(
                       index_figures(view, *core->info, core->exact_sbe != nullptr ? "exact" : "classic", incomplete)));
    if (options.truth) {
      if (!truth.close(&truth_error)) {
        std::fprintf(stderr, "coach: %s\n", truth_error.c_str());
        core->note_output_failure("truth.csv", truth_error.substr(truth_error.find(": ") + 2));
      }
    }
  };
  finish_run(core, steps);
  write_roles(core, roles);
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

int run_match(TCore* core, const Options& options, const Match_Job& job, int channel) {
  g_channel = channel;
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
  return status;
}

}  // namespace runner
