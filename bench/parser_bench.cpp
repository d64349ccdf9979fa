// Cost of reading one 22-player global view of the real server's format
// (exponent forms, pointing directions, tackle flags): time per view and per
// byte. For an instruction count, run one fixed batch under callgrind:
//   valgrind --tool=callgrind bench/parser_bench --views 10000
// and divide the instructions of TCoach_Parser::parse_message by 10000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "config/config.h"
#include "parser/parser.h"
#include "parser/types.h"

namespace {

std::string recorded_view() {
  std::ifstream file(COACH_SOURCE_DIR "/tests/parser/data/global_view_22.txt");
  std::stringstream text;
  text << file.rdbuf();
  std::string view = text.str();
  while (!view.empty() && (view.back() == '\n' || view.back() == '\r')) view.pop_back();
  if (view.empty()) {
    std::fprintf(stderr, "parser_bench: cannot read the recorded view\n");
    std::exit(1);
  }
  return view;
}

struct Bench_Parser {
  std::unique_ptr<TConfig> config{new TConfig};
  std::unique_ptr<TInfo> info{new TInfo};
  int cycle = 0;
  TCoach_Parser parser{config.get(), info.get(), &cycle};
};

void BM_ParseGlobalView(benchmark::State& state) {
  const std::string view = recorded_view();
  Bench_Parser b;
  for (auto _ : state) {
    b.parser.parse_message(view.c_str());
    benchmark::DoNotOptimize(b.info->ball.pos);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(view.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["bytes_per_view"] = static_cast<double>(view.size());
}
BENCHMARK(BM_ParseGlobalView);

// A referee word through the hear reader, for scale.
void BM_ParseRefereeWord(benchmark::State& state) {
  Bench_Parser b;
  const char* const text = "(hear 1180 referee goal_kick_r)";
  for (auto _ : state) {
    b.parser.parse_message(text);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ParseRefereeWord);

}  // namespace

// "--views N": parse the view N times and exit (a fixed run for callgrind);
// anything else goes to Google Benchmark.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--views") == 0) {
    const long views = std::strtol(argv[2], nullptr, 10);
    const std::string view = recorded_view();
    Bench_Parser b;
    for (long i = 0; i < views; ++i) b.parser.parse_message(view.c_str());
    std::printf("parsed %ld views of %zu bytes; cycle %d\n", views, view.size(), b.cycle);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
