#!/usr/bin/env bash
# Times coach --log with its default options (every file, the match page
# included) on whole real matches, plain and gzip, against the peers'
# rcgresultprinter; prints both ratios, the peak memory of one match and the
# matches per CPU-second of a folder of logs, each with its goal. Needs the
# test peers (../shared/peers beside the project, built by its build.sh).
#   scripts/gamelog_bench.sh [--build DIR] [--rcg FILE]... [--repeat N] [--batch N] [--work DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-practice.sh "$@"
python3 bench/gamelog_bench.py --build "$build" "${args[@]+"${args[@]}"}"
