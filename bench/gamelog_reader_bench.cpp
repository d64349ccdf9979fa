// Cost of reading show lines with the game log reader alone, with and
// without the players' command counts "(c ...)", for lines of a usual show
// (22 players) up to lines near the longest the reader takes. The time per
// byte should not grow with the length of the line.
//   bench/gamelog_reader_bench [--benchmark_filter=...]
// The file is about 100 MB (GAMELOG_BENCH_MB sets another size).
// GAMELOG_BENCH_RCG names a recorded match to read as well.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gamelog/reader.h"

namespace {

std::string player_text(int index, bool counts) {
  const char side = index % 2 == 0 ? 'l' : 'r';
  const int unum = index / 2 % 11 + 1;
  std::string p = std::string(" ((") + side + ' ' + std::to_string(unum) +
                  ") 0 0x1 -25.1234 -5.4321 0.1234 -0.0123 18.737 -11 (v h 180) (fp 0 0) (s 8000 0.938351 1 130600) "
                  "(f l 1)";
  if (counts) p += " (c 0 0 138 0 1 139 1 0 0 0 1 0)";
  return p + ")";
}

// A file of show lines with this many players each; its path.
std::string make_file(int players, bool counts) {
  const long megabytes = std::getenv("GAMELOG_BENCH_MB") != nullptr ? std::atol(std::getenv("GAMELOG_BENCH_MB")) : 100;
  const long target = megabytes * 1000 * 1000;
  std::string body;
  for (int i = 0; i < players; ++i) body += player_text(i, counts);
  char path[] = "/tmp/gamelog-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("gamelog_reader_bench");
    std::exit(1);
  }
  std::FILE* out = fdopen(fd, "w");
  std::fputs("ULG6\n", out);
  long written = 5;
  for (int cycle = 1; written < target; ++cycle) {
    const std::string line = "(show " + std::to_string(cycle) + " ((b) 0 0 0 0)" + body + ")\n";
    std::fputs(line.c_str(), out);
    written += static_cast<long>(line.size());
  }
  std::fclose(out);
  return path;
}

void BM_ReadShows(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  const bool counts = state.range(1) != 0;
  const std::string path = make_file(players, counts);
  long long bytes = 0;
  long shows = 0;
  for (auto _ : state) {
    gamelog::Game_Log_Reader reader;
    if (!reader.open(path.c_str())) {
      state.SkipWithError(reader.error().c_str());
      break;
    }
    for (gamelog::Item_Kind k; (k = reader.next()) != gamelog::item_end;)
      if (k == gamelog::item_show) ++shows;
    if (reader.failed()) {
      state.SkipWithError(reader.error().c_str());
      break;
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) {
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f) * static_cast<long long>(state.iterations());
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(bytes);
  state.counters["shows"] = static_cast<double>(shows) / static_cast<double>(state.iterations());
}

void BM_ReadRecordedMatch(benchmark::State& state) {
  const char* const path = std::getenv("GAMELOG_BENCH_RCG");
  if (path == nullptr) {
    state.SkipWithError("GAMELOG_BENCH_RCG names no file");
    return;
  }
  long long bytes = 0;
  for (auto _ : state) {
    gamelog::Game_Log_Reader reader;
    if (!reader.open(path)) {
      state.SkipWithError(reader.error().c_str());
      break;
    }
    while (reader.next() != gamelog::item_end) {
    }
    if (reader.failed()) {
      state.SkipWithError(reader.error().c_str());
      break;
    }
  }
  std::FILE* f = std::fopen(path, "rb");
  if (f != nullptr) {
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f) * static_cast<long long>(state.iterations());
    std::fclose(f);
  }
  state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK(BM_ReadRecordedMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// {players per line, with counts}
BENCHMARK(BM_ReadShows)
    ->ArgsProduct({{22, 200, 1800}, {1, 0}})
    ->ArgNames({"players", "counts"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

BENCHMARK_MAIN();
