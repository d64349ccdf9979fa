#!/usr/bin/env bash
# Configures, builds and runs every test of the project.
#   scripts/test.sh [BUILD_DIR] [extra cmake arguments...]
#   CTEST_PARALLEL_LEVEL=N scripts/test.sh ...   at most N jobs (default: one a core)
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything the tests need is installed before ctest starts, Chromium for
# the browser tests included.
bash scripts/install-deps.sh --browser

build=${1:-build}
[ $# -gt 0 ] && shift
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# CTEST_PARALLEL_LEVEL, when set, bounds the build's and the tests' jobs.
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" "${generator[@]}" -DCOACH_WERROR=ON "$@"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
