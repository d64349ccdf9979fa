// Cost of the coach's per-cycle work on a whole recorded match, message by
// message in the order the server sent them: parsing alone, the statistics
// update per cycle, the advice policy per cycle, and the whole chain a
// datagram goes through in the running coach (parse, statistics, decision
// hook, advice). Besides Google Benchmark's timings the binary has fixed
// runs that print their own figures:
//   chain_bench --profile [REPEATS]   per-view times (median, p90, p99) of
//                                     each stage and heap allocations per
//                                     cycle after start-up, by size
//   chain_bench --fixed WHAT [REPEATS] one fixed run for callgrind, WHAT one
//                                     of chain, parse, views
// "--data FILE" reads another recorded match (replay format). "--exact"
// runs the coach in the exact statistics mode, by default on the first half
// of a real match of the simulator's server (views of client version 14);
// the benchmarks that fill the world state from snapshots run only in the
// classic mode. "--types" follows the opponents' types (identify_types on).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "core/core.h"
#include "count_alloc.h"
#include "coach/kolvadocoach.h"
#include "parser/parser.h"
#include "replay_file.h"
#include "sbe/sbe.h"
#include "core/transfer.h"
#include "parser/types.h"

namespace {

std::vector<Recorded_Message> g_match;
long g_views = 0;
std::string g_pass_log;
bool g_exact = false;
bool g_types = false;

// A coach put together as main() does it, on a link without a socket: every
// send fails at once and nothing leaves the process. The pass log goes to a
// scratch file.
struct Bench_Coach {
  TTransfer link;
  std::unique_ptr<TCore> core;
  std::unique_ptr<TCoach_Parser> parser;

  Bench_Coach() {
    core.reset(new TCore(&link));
    parser.reset(new TCoach_Parser(core.get(), core->info, &core->cycle));
    core->parser = parser.get();
    core->sbe = new TSBE(core.get(), core->info, &core->cycle, g_pass_log.c_str());
    core->identify_types = g_types;
    // As the live coach: our players' stamina is followed with the types.
    if (g_types) core->follow_stamina();
    core->statistics_mode = g_exact ? statistics_exact : statistics_classic;
    if (g_exact) core->make_statistics(g_pass_log.c_str());
  }
  // The estimator in use, once per view, as process_datagram runs it.
  void update_statistics() { core->update_statistics(); }
};

// What the statistics and the advice policy read of the world state after
// one view, so that they can be measured without the parser.
struct Player_Snapshot {
  TPoint pos;
  TPoint vel;
  int unum;
  bool seen;
  bool goalie;
};
struct View_Snapshot {
  int cycle;
  Play_Mode play_mode;
  Referee_Event referee_event;
  Referee_Event prev_referee_event;
  Team_Side side;
  int our_goalie;
  int their_goalie;
  int our_score;
  int their_score;
  int our_last_goal_cycle;
  Ball_Info ball;
  Player_Snapshot teammates[12];
  Player_Snapshot opponents[12];
};
std::vector<View_Snapshot> g_snapshots;

void take(const World_Player_Info& from, Player_Snapshot* to) {
  to->pos = from.pos;
  to->vel = from.vel;
  to->unum = from.unum;
  to->seen = from.seen;
  to->goalie = from.goalie;
}
void put(const Player_Snapshot& from, World_Player_Info* to) {
  to->pos = from.pos;
  to->vel = from.vel;
  to->unum = from.unum;
  to->seen = from.seen;
  to->goalie = from.goalie;
}

void take_snapshots() {
  Bench_Coach b;
  for (const Recorded_Message& m : g_match) {
    b.parser->parse_message(m.bytes.c_str());
    if (b.core->info->message_kind != kMessageVisual) continue;
    const TInfo& info = *b.core->info;
    View_Snapshot s;
    s.cycle = b.core->cycle;
    s.play_mode = info.play_mode;
    s.referee_event = info.referee_event;
    s.prev_referee_event = info.prev_referee_event;
    s.side = info.side;
    s.our_goalie = info.our_goalie;
    s.their_goalie = info.their_goalie;
    s.our_score = info.our_score;
    s.their_score = info.their_score;
    s.our_last_goal_cycle = info.our_last_goal_cycle;
    s.ball = info.ball;
    for (int i = 0; i < 12; ++i) {
      take(info.teammates[i], &s.teammates[i]);
      take(info.opponents[i], &s.opponents[i]);
    }
    g_snapshots.push_back(s);
  }
}

void fill(const View_Snapshot& s, TInfo* info, int* cycle) {
  *cycle = s.cycle;
  info->message_kind = kMessageVisual;
  info->play_mode = s.play_mode;
  info->referee_event = s.referee_event;
  info->prev_referee_event = s.prev_referee_event;
  info->side = s.side;
  info->our_goalie = s.our_goalie;
  info->their_goalie = s.their_goalie;
  info->our_score = s.our_score;
  info->their_score = s.their_score;
  info->our_last_goal_cycle = s.our_last_goal_cycle;
  info->ball = s.ball;
  for (int i = 0; i < 12; ++i) {
    put(s.teammates[i], &info->teammates[i]);
    put(s.opponents[i], &info->opponents[i]);
  }
}

// Per-view cost counters: Google Benchmark divides the time by the views.
void per_view(benchmark::State& state, long views) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * views);
  state.counters["time_per_view"] = benchmark::Counter(static_cast<double>(views),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

// Parsing alone: every message of the match, in order.
void BM_ParseMatch(benchmark::State& state) {
  Bench_Coach b;
  long bytes = 0;
  for (const Recorded_Message& m : g_match) bytes += static_cast<long>(m.bytes.size());
  for (auto _ : state) {
    for (const Recorded_Message& m : g_match) b.parser->parse_message(m.bytes.c_str());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  per_view(state, g_views);
  state.counters["messages"] = static_cast<double>(g_match.size());
  state.counters["views"] = static_cast<double>(g_views);
}
BENCHMARK(BM_ParseMatch)->Unit(benchmark::kMillisecond);

// Parsing the global views of the match only.
void BM_ParseViews(benchmark::State& state) {
  Bench_Coach b;
  long bytes = 0;
  for (const Recorded_Message& m : g_match)
    if (m.view) bytes += static_cast<long>(m.bytes.size());
  for (auto _ : state) {
    for (const Recorded_Message& m : g_match)
      if (m.view) b.parser->parse_message(m.bytes.c_str());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  per_view(state, g_views);
  state.counters["bytes_per_view"] = static_cast<double>(bytes) / static_cast<double>(g_views);
}
BENCHMARK(BM_ParseViews)->Unit(benchmark::kMillisecond);

// The baseline of the two below: writing the snapshots into the world state.
void BM_FillOnly(benchmark::State& state) {
  Bench_Coach b;
  for (auto _ : state) {
    for (const View_Snapshot& s : g_snapshots) fill(s, b.core->info, &b.core->cycle);
    benchmark::ClobberMemory();
  }
  per_view(state, static_cast<long>(g_snapshots.size()));
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);

// update_behavior_model once per view of the match, on fresh statistics.
void BM_StatisticsPerCycle(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Bench_Coach> b(new Bench_Coach);
    state.ResumeTiming();
    for (const View_Snapshot& s : g_snapshots) {
      fill(s, b->core->info, &b->core->cycle);
      b->core->sbe->update_behavior_model();
    }
    benchmark::ClobberMemory();
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  per_view(state, static_cast<long>(g_snapshots.size()));
}
BENCHMARK(BM_StatisticsPerCycle)->Unit(benchmark::kMillisecond);

// TKolvado_Coach::process once per view of the match; its say commands go
// to a counter.
int count_say(void* context, const char*) {
  ++*static_cast<long*>(context);
  return 0;
}
void BM_CoachPerCycle(benchmark::State& state) {
  Bench_Coach b;
  long says = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Coach2002::TKolvado_Coach> coach(new Coach2002::TKolvado_Coach);
    coach->attach(b.core.get(), b.core->info, &b.core->cycle, count_say, &says);
    state.ResumeTiming();
    for (const View_Snapshot& s : g_snapshots) {
      fill(s, b.core->info, &b.core->cycle);
      coach->process();
    }
    benchmark::ClobberMemory();
  }
  per_view(state, static_cast<long>(g_snapshots.size()));
  state.counters["says_per_match"] = benchmark::Counter(static_cast<double>(says),
                                                        benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CoachPerCycle)->Unit(benchmark::kMillisecond);

// The whole chain of the running coach, every datagram of the match in
// order, on a fresh coach each time.
void BM_ChainMatch(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Bench_Coach> b(new Bench_Coach);
    state.ResumeTiming();
    for (const Recorded_Message& m : g_match) b->core->process_datagram(m.bytes.c_str());
    benchmark::ClobberMemory();
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  per_view(state, g_views);
  state.counters["messages"] = static_cast<double>(g_match.size());
}
BENCHMARK(BM_ChainMatch)->Unit(benchmark::kMillisecond);

// ---- fixed runs ----

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Distribution {
  std::vector<long long> ns;
  void add(long long v) { ns.push_back(v); }
  long long at(double q) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(ns.size() - 1) + 0.5);
    return ns[std::min(i, ns.size() - 1)];
  }
  void print(const char* name) {
    const size_t n = ns.size();
    long long sum = 0;
    for (long long v : ns) sum += v;
    std::printf("%-34s n=%-7zu median %6lld ns  p90 %6lld ns  p99 %6lld ns  max %8lld ns  mean %7.0f ns\n", name, n,
                at(0.5), at(0.9), at(0.99), at(1.0), n > 0 ? static_cast<double>(sum) / static_cast<double>(n) : 0.0);
  }
};

// Sizes of the statistics' event records: the only allocations the
// per-cycle work may make.
struct Record_Size {
  const char* name;
  size_t size;
};
const Record_Size kRecordSizes[] = {
    {"Pass_Info", sizeof(Pass_Info)}, {"Shoot_Info", sizeof(Shoot_Info)}, {"Dribble_Info", sizeof(Dribble_Info)}};

long event_records(const Player_Info* ours, const Player_Info* theirs) {
  long n = 0;
  for (int i = 0; i < kTeamEntries; ++i) {
    for (const Player_Info* p : {&ours[i], &theirs[i]})
      n += p->sent_passes.count + p->success_passes.count + p->shoots.count + p->dribbles.count;
  }
  return n;
}
long event_records(const TCore& core) {
  if (core.exact_sbe != nullptr) return event_records(core.exact_sbe->our_players, core.exact_sbe->their_players);
  return event_records(core.sbe->our_players, core.sbe->their_players);
}

int run_profile(int repeats) {
  // The clock's own cost, subtracted from nothing but shown.
  Distribution clock_cost;
  for (int i = 0; i < 100000; ++i) {
    const long long a = now_ns();
    clock_cost.add(now_ns() - a);
  }
  std::printf("recorded match: %zu messages, %ld global views; statistics mode %s%s; clock read median %lld ns "
              "(included below)\n",
              g_match.size(), g_views, g_exact ? "exact" : "classic", g_types ? ", opponents' types followed" : "",
              clock_cost.at(0.5));

  Distribution chain_view, chain_other, parse, statistics, coach;
  for (int r = 0; r < repeats; ++r) {
    {
      Bench_Coach b;
      for (const Recorded_Message& m : g_match) {
        const long long t0 = now_ns();
        b.core->process_datagram(m.bytes.c_str());
        const long long t1 = now_ns();
        (m.view ? chain_view : chain_other).add(t1 - t0);
      }
    }
    {
      // The same chain stage by stage.
      Bench_Coach b;
      TCore& core = *b.core;
      for (const Recorded_Message& m : g_match) {
        const long long t0 = now_ns();
        core.parser->parse_message(m.bytes.c_str());
        const long long t1 = now_ns();
        if (core.info->message_kind != kMessageVisual) continue;
        parse.add(t1 - t0);
        b.update_statistics();
        const long long t2 = now_ns();
        core.decision.decision();
        core.coach.process();
        const long long t3 = now_ns();
        statistics.add(t2 - t1);
        coach.add(t3 - t2);
      }
    }
  }
  chain_view.print("chain, global view datagram");
  chain_other.print("chain, other datagram");
  parse.print("parse_message, global view");
  statistics.print("update_behavior_model");
  coach.print("TKolvado_Coach::process");

  if (!count_alloc::counting()) {
    std::printf("heap allocations: not counted in this build (sanitizers)\n");
    return 0;
  }
  // Allocations after start-up: the first 1000 datagrams are the start-up.
  const size_t startup = std::min<size_t>(1000, g_match.size() / 4);
  Bench_Coach b;
  long startup_views = 0;
  for (size_t i = 0; i < startup; ++i) {
    b.core->process_datagram(g_match[i].bytes.c_str());
    startup_views += g_match[i].view ? 1 : 0;
  }
  const long records_before = event_records(*b.core);
  count_alloc::open_window();
  for (size_t i = startup; i < g_match.size(); ++i) b.core->process_datagram(g_match[i].bytes.c_str());
  count_alloc::close_window();
  const long records_after = event_records(*b.core);
  const long allocations = count_alloc::window_allocations();
  const long views = g_views - startup_views;
  std::map<size_t, long> by_size;
  const long kept = std::min<long>(allocations, count_alloc::kWindowSizes);
  for (long i = 0; i < kept; ++i) ++by_size[count_alloc::window_sizes()[i]];
  long record_allocations = 0;
  std::printf("heap allocations after start-up (%zu datagrams, %ld views): %ld, %.4f per view; "
              "event records held %ld -> %ld\n",
              g_match.size() - startup, views, allocations,
              views > 0 ? static_cast<double>(allocations) / static_cast<double>(views) : 0.0, records_before,
              records_after);
  for (const auto& entry : by_size) {
    std::string name;
    for (const Record_Size& r : kRecordSizes)
      if (r.size == entry.first) name += name.empty() ? r.name : std::string(" or ") + r.name;
    if (!name.empty()) record_allocations += entry.second;
    std::printf("  %6zu bytes x %ld  (%s)\n", entry.first, entry.second, name.empty() ? "other" : name.c_str());
  }
  std::printf("allocations that are not event records: %ld\n", kept - record_allocations);
  return 0;
}

// One fixed run for an instruction count (callgrind).
int run_fixed(const char* what, int repeats) {
  long messages = 0;
  for (int r = 0; r < repeats; ++r) {
    Bench_Coach b;
    for (const Recorded_Message& m : g_match) {
      if (std::strcmp(what, "chain") == 0) {
        b.core->process_datagram(m.bytes.c_str());
      } else if (std::strcmp(what, "parse") == 0) {
        b.parser->parse_message(m.bytes.c_str());
      } else if (std::strcmp(what, "views") == 0) {
        if (!m.view) continue;
        b.parser->parse_message(m.bytes.c_str());
      } else {
        std::fprintf(stderr, "chain_bench: --fixed takes chain, parse or views\n");
        return 2;
      }
      ++messages;
    }
  }
  std::printf("fixed run %s: %d x %zu messages (%ld datagrams handled), %ld views per match\n", what, repeats,
              g_match.size(), messages, g_views);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_exact = take_option(&argc, argv, "--exact");
  g_types = take_option(&argc, argv, "--types");
  const std::string path = g_exact ? recorded_real_match_path(&argc, argv) : recorded_match_path(&argc, argv);
  if (!read_replay_file(path, &g_match)) return 1;
  for (const Recorded_Message& m : g_match) g_views += m.view ? 1 : 0;
  if (g_views == 0) {
    std::fprintf(stderr, "chain_bench: %s holds no global view\n", path.c_str());
    return 1;
  }
  char scratch[] = "/tmp/chain_bench_coachlog_XXXXXX";
  const int fd = mkstemp(scratch);
  if (fd < 0) {
    std::fprintf(stderr, "chain_bench: cannot make a scratch pass log\n");
    return 1;
  }
  close(fd);
  g_pass_log = scratch;

  int status = 0;
  if (argc >= 2 && std::strcmp(argv[1], "--profile") == 0) {
    status = run_profile(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5);
  } else if (argc >= 3 && std::strcmp(argv[1], "--fixed") == 0) {
    status = run_fixed(argv[2], argc >= 4 ? std::max(1, std::atoi(argv[3])) : 1);
  } else {
    if (g_exact) {
      // The snapshots carry no flags: only the benchmarks of whole datagrams.
      static char filter[] = "--benchmark_filter=BM_Parse|BM_Chain";
      static std::vector<char*> args;
      args.assign(argv, argv + argc);
      args.push_back(filter);
      argc = static_cast<int>(args.size());
      argv = args.data();
    } else {
      take_snapshots();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  std::remove(g_pass_log.c_str());
  return status;
}
