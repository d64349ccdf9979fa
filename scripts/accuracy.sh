#!/usr/bin/env bash
# Plays N fast practice matches (default 20, seeds 1..N) against the coach
# and prints how close its statistics come to the ground truth, team by team
# and pass by pass; the same figures go to BUILD_DIR/accuracy.csv.
#   scripts/accuracy.sh [--build DIR] [--matches N] [--first-seed S] [--jobs J] [--csv FILE] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build-bench
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCOACH_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target coach practice_server >/dev/null
python3 tools/accuracy/accuracy.py --build "$build" --csv "$build/accuracy.csv" "${args[@]+"${args[@]}"}"
