#!/usr/bin/env bash
# Builds the benchmarks (build-bench, -DCOACH_BENCH=ON) and prints every
# figure of the coach's cost: Google Benchmark times, per-view times,
# heap allocations per cycle, instruction counts under callgrind, the
# coach's peak memory over a whole fast practice match and the end-to-end
# latency on loopback. Everything also goes to BUILD_DIR/bench-results.txt.
#   scripts/bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench --valgrind

build=${1:-build-bench}
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" "${generator[@]}" -DCOACH_BENCH=ON -DCOACH_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target parser_bench chain_bench latency_bench coach practice_server

results="$build/bench-results.txt"
exec > >(tee "$results") 2>&1

echo "== machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== Google Benchmark: one 22-player view, parsed again and again"
echo "\$ $build/bench/parser_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true"
"$build/bench/parser_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null
echo
echo "== Google Benchmark: the recorded match, every message in order"
echo "\$ $build/bench/chain_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true"
"$build/bench/chain_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null
echo
echo "== per-view times and heap allocations after start-up"
echo "\$ $build/bench/chain_bench --profile 5"
"$build/bench/chain_bench" --profile 5

# Inclusive instructions of one function in a callgrind output file.
instructions() {
  callgrind_annotate --inclusive=yes --auto=no --threshold=100 "$1" 2>/dev/null |
    grep -F "$2" | grep -F '[' | head -1 | awk '{gsub(",", "", $1); print $1}'
}
per() { awk -v a="${1:-0}" -v b="$2" 'BEGIN { if (b > 0) printf "%.0f", a / b; else print "-" }'; }

echo
echo "== instructions (valgrind --tool=callgrind; stable, unlike the times)"
cg=$(mktemp -d)
valgrind --tool=callgrind --callgrind-out-file="$cg/single" "$build/bench/parser_bench" --views 10000 >/dev/null 2>&1
single=$(instructions "$cg/single" "TCoach_Parser::parse_message(char const*)")
echo "\$ valgrind --tool=callgrind $build/bench/parser_bench --views 10000"
echo "  parse_message, one 22-player view:      $(per "$single" 10000) instructions per view"

views_line=$(valgrind --tool=callgrind --callgrind-out-file="$cg/views" "$build/bench/chain_bench" --fixed views 2>/dev/null)
views=$(echo "$views_line" | sed -n 's/.*, \([0-9]*\) views per match.*/\1/p')
echo "\$ valgrind --tool=callgrind $build/bench/chain_bench --fixed views   ($views views)"
echo "  parse_message, the match's views:       $(per "$(instructions "$cg/views" "TCoach_Parser::parse_message(char const*)")" "$views") instructions per view"

chain_line=$(valgrind --tool=callgrind --callgrind-out-file="$cg/chain" "$build/bench/chain_bench" --fixed chain 2>/dev/null)
messages=$(echo "$chain_line" | sed -n 's/.*(\([0-9]*\) datagrams handled).*/\1/p')
echo "\$ valgrind --tool=callgrind $build/bench/chain_bench --fixed chain   ($messages datagrams, $views views)"
chain=$(instructions "$cg/chain" "TCore::process_datagram(char const*)")
echo "  whole chain, every datagram:            $(per "$chain" "$views") instructions per view ($(per "$chain" "$messages") per datagram)"
echo "  parse_message, every datagram:          $(per "$(instructions "$cg/chain" "TCoach_Parser::parse_message(char const*)")" "$views") instructions per view"
echo "  update_behavior_model:                  $(per "$(instructions "$cg/chain" "TSBE::update_behavior_model()")" "$views") instructions per view"
echo "  TKolvado_Coach::process:                $(per "$(instructions "$cg/chain" "Coach2002::TKolvado_Coach::process()")" "$views") instructions per view"

echo
echo "== the exact statistics mode: the first half of a real match of the simulator's server"
echo "\$ $build/bench/chain_bench --exact --profile 5"
"$build/bench/chain_bench" --exact --profile 5
valgrind --tool=callgrind --callgrind-out-file="$cg/exact" "$build/bench/chain_bench" --exact --fixed chain >/dev/null 2>&1
real_line=$(valgrind --tool=callgrind --callgrind-out-file="$cg/real" "$build/bench/chain_bench" --exact --fixed parse 2>/dev/null)
real_views=$(echo "$real_line" | sed -n 's/.*, \([0-9]*\) views per match.*/\1/p')
echo "\$ valgrind --tool=callgrind $build/bench/chain_bench --exact --fixed chain   ($real_views views)"
echo "  whole chain, every datagram:            $(per "$(instructions "$cg/exact" "TCore::process_datagram(char const*)")" "$real_views") instructions per view"
echo "  TSBE_Exact::update_behavior_model:      $(per "$(instructions "$cg/exact" "TSBE_Exact::update_behavior_model()")" "$real_views") instructions per view"
rm -rf "$cg"

echo
echo "== peak memory of the coach over a whole fast practice match"
echo "\$ python3 tools/accuracy/practice.py --build $build --seed 4"
python3 tools/accuracy/practice.py --build "$build" --seed 4

echo
echo "== end-to-end latency on loopback"
echo "\$ $build/bench/latency_bench --stops 400"
"$build/bench/latency_bench" --stops 400

echo
echo "(all of the above is in $results)"
