// Fuzz target for the game log reader, the feed of a recorded match and its
// truth: the input is a whole file (plain, or gzip when it starts so), read
// item by item; every message the feed writes must be one zero-terminated
// text within the coach's message size, and goes on through the coach's own
// chain (parse, statistics, decision hook, advice) as the offline run hands
// it on (the views as texts, or as their values for half the inputs), in
// the classic statistics mode or (for inputs of odd size) the exact one with
// views of client version 14; the end-of-run report and the export texts
// follow. The same file read by two readers, as the offline
// run reads it (one reading the lines, one parsing them), gives the same
// items, errors and notes (only the same failure for damaged compressed
// data).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "end_of_run.h"
#include "gamelog/feed.h"
#include "parser/parser.h"
#include "gamelog/reader.h"
#include "runner/replay.h"
#include "sbe/sbe.h"
#include "core/transfer.h"
#include "gamelog/truth.h"
#include "parser/types.h"

namespace {

struct Chain {
  gamelog::Coach_Feed* feed = nullptr;
  TCore* core = nullptr;
};

int drop_say(void*, const char*) { return 0; }

void to_chain(void* context, const char* text, size_t length) {
  if (std::strlen(text) != length || length >= static_cast<size_t>(2 * kMessageSize)) std::abort();
  Chain* chain = static_cast<Chain*>(context);
  // Our side is known with the init reply: the views tell our players by
  // this name, as in the offline run.
  if (std::strncmp(text, "(init ", 6) == 0) {
    const char* const name = chain->feed->team_name(chain->feed->our_side());
    std::snprintf(chain->core->team_name, sizeof chain->core->team_name, "%s", name);
  }
  chain->core->process_datagram(text);
}

void values_to_chain(void* context, const gamelog::View_Values& view) {
  Chain* chain = static_cast<Chain*>(context);
  float ball[4];
  Seen_Player players[2 * gamelog::kTeamSize];
  const int count = view_players(view, ball, players);
  if (count != view.count) std::abort();
  chain->core->process_global_view(view.cycle, ball, players, count);
}

// What a reader gives of a file, to compare one reader's items with two
// readers' (one reading the lines, the other parsing them, every other show
// parsed by the first and handed over parsed).
struct Items {
  unsigned long long hash = 0;
  std::string error, warning;
  std::vector<std::string> notes;
  void add(const gamelog::Game_Log_Reader& r, gamelog::Item_Kind kind) {
    hash = hash * 1000003u + static_cast<unsigned>(kind) + static_cast<unsigned long long>(r.line_number()) * 7u;
    if (kind != gamelog::item_show) return;
    for (const auto& side : r.show().players) {
      for (const gamelog::Log_Player& p : side) {
        if (!p.listed) continue;
        hash = hash * 31u + static_cast<unsigned>(p.type) + p.state + static_cast<unsigned>(p.body) +
               static_cast<unsigned>(p.counts[gamelog::count_kick]);
        for (const gamelog::Token& t : {p.x_text, p.y_text, p.vx_text, p.vy_text})
          for (int i = 0; i < t.length; ++i) hash = hash * 131u + static_cast<unsigned char>(t.text[i]);
      }
    }
  }
  void end(const gamelog::Game_Log_Reader& r) {
    error = r.error();
    warning = r.warning();
    notes = r.notes();
  }
  bool operator==(const Items& o) const {
    return hash == o.hash && error == o.error && warning == o.warning && notes == o.notes;
  }
};

Items in_one(const char* path) {
  Items items;
  gamelog::Game_Log_Reader r;
  if (!r.open(path)) return items;
  // The two readers pass over the message lines that read as messages.
  for (gamelog::Item_Kind k; (k = r.next()) != gamelog::item_end;)
    if (k != gamelog::item_message) items.add(r, k);
  items.end(r);
  return items;
}

Items in_two(const char* path) {
  Items items;
  gamelog::Game_Log_Reader lines;
  if (!lines.open(path, false)) return items;
  gamelog::Game_Log_Reader parsed;
  std::vector<char> copy;
  bool going = true;
  int shows = 0;
  while (going && lines.next_whole_line()) {
    gamelog::Item_Kind k;
    if (std::strncmp(lines.line(), "(show ", 6) == 0 && ++shows % 2 == 0 && lines.parse_current_show()) {
      const size_t length = lines.parsed_show_size() + lines.line_length();
      copy.assign(length + 1 + 16, '\0');
      lines.write_parsed_show(copy.data());
      k = parsed.take_parsed_show(copy.data(), length, lines.line_number());
    } else {
      copy.assign(lines.line(), lines.line() + lines.line_length());
      copy.resize(copy.size() + 1 + 16, '\0');
      k = parsed.take_line(copy.data(), lines.line_length(), lines.line_number());
      if (lines.failed()) going = false;
    }
    if (k != gamelog::item_end) items.add(parsed, k);
    going = going && k != gamelog::item_end;
  }
  if (going) parsed.take_end(lines);
  items.end(parsed);
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  const int fd = memfd_create("gamelog", 0);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  {
    gamelog::Game_Log_Reader reader;
    if (reader.open(path)) {
      const bool exact = size % 2 == 1;
      TTransfer link;  // never set up: what the chain sends goes nowhere
      TCore core(&link);
      core.statistics_mode = exact ? statistics_exact : statistics_classic;
      TCoach_Parser parser(&core, core.info, &core.cycle);
      parser.set_type_reports(false);
      core.parser = &parser;
      core.sbe = new TSBE(&core, core.info, &core.cycle, "/dev/null");
      core.make_statistics("/dev/null");
      core.coach.attach(&core, core.info, &core.cycle, &drop_say, nullptr);

      Chain chain;
      gamelog::Coach_Feed feed(&to_chain, &chain, exact ? 14 : gamelog::kClassicClientVersion);
      chain.feed = &feed;
      chain.core = &core;
      // The views as values, as the offline run hands them over, or as texts.
      if (size % 4 >= 2) feed.give_views(&values_to_chain, &chain);
      if (size % 3 == 0)
        feed.choose_side(1);
      else
        feed.choose_team("Home");
      gamelog::Log_Truth truth;
      bool told = true;
      for (gamelog::Item_Kind kind; (kind = reader.next()) != gamelog::item_end;) {
        if (told) told = feed.take(reader, kind);
        truth.take(reader, kind);
        if (kind == gamelog::item_message) {
          const gamelog::Token t = reader.message_text();
          if (t.length < 0 || t.text + t.length > reader.line() + reader.line_length()) std::abort();
        }
      }
      truth.finish(reader);
      if (reader.failed() && reader.error().empty()) std::abort();

      end_of_run(core);
    } else if (reader.error().empty()) {
      std::abort();
    }
  }
  // The replay's two readers give what one gives.
  const Items one = in_one(path);
  const Items two = in_two(path);
  // Before damaged compressed data an inflater may write out what the
  // buffer it writes into held (a lookback the stream should not have):
  // then only the failure must be the same.
  const char* const damaged = "damaged compressed data";
  const bool damage = one.error.find(damaged) != std::string::npos || two.error.find(damaged) != std::string::npos;
  if (damage ? one.error.empty() || two.error.empty() : !(one == two)) {
    std::fprintf(stderr, "one reader: %llx [%s] [%s] %zu notes; two: %llx [%s] [%s] %zu notes\n", one.hash,
                 one.error.c_str(), one.warning.c_str(), one.notes.size(), two.hash, two.error.c_str(),
                 two.warning.c_str(), two.notes.size());
    std::abort();
  }
  close(fd);
  return 0;
}
