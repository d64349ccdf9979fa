#!/usr/bin/env bash
# Times coach --log on a whole real 6000-cycle match (plain and gzip) against
# the peers' rcgresultprinter and gzip -dc, with matches per second per core
# and the peak memory of one match. Needs the test peers
# (../shared/peers beside the project, built by its build.sh).
#   scripts/gamelog_bench.sh [--build DIR] [--rcg FILE] [--repeat N] [--work DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-practice.sh "$@"
python3 bench/gamelog_bench.py --build "$build" "${args[@]+"${args[@]}"}"
