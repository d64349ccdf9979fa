#!/usr/bin/env bash
# One long fast practice match (default 60 000 cycles) against the coach,
# watched from outside: memory flat after the first thousand cycles apart
# from the event records, no file descriptor leaked, no view dropped.
# Exits non-zero when a check fails.
#   scripts/soak.sh [--build DIR] [--cycles N] [--seed S]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-practice.sh "$@"
python3 tools/accuracy/soak.py --build "$build" "${args[@]+"${args[@]}"}"
