#!/usr/bin/env bash
# Plays N fast practice matches (default 20, seeds 1..N) against the coach
# and prints how close its statistics come to the ground truth, team by team
# and pass by pass; the same figures go to BUILD_DIR/accuracy.csv.
# With --real N it plays N real matches (the peers' server and sample team)
# and measures against the exact truth of their game logs.
#   scripts/accuracy.sh [--build DIR] [--matches N] [--real N] [--cycles C] [--statistics-mode classic|exact]
#                       [--first-seed S] [--jobs J] [--csv FILE] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-practice.sh "$@"
python3 tools/accuracy/accuracy.py --build "$build" --csv "$build/accuracy.csv" "${args[@]+"${args[@]}"}"
