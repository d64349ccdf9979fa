#!/usr/bin/env bash
# One long fast practice match (default 60 000 cycles) against the coach,
# watched from outside: memory flat after the first thousand cycles apart
# from the event records, no file descriptor leaked, no view dropped.
# Exits non-zero when a check fails.
#   scripts/soak.sh [--build DIR] [--cycles N] [--seed S]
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
python3 tools/accuracy/soak.py --build "$build" "${args[@]+"${args[@]}"}"
