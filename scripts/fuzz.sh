#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds, default 60) on its seed corpus. Any crash, overrun or sanitizer
# report fails the run.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-deps.sh --fuzz

build=build-fuzz
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCOACH_FUZZ=ON -DCOACH_TESTS=OFF -DCOACH_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"

status=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name%_fuzz}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  # One message and a little more; the per-cycle chain takes a sequence of them.
  max_len=8200
  [ "$name" = chain_fuzz ] && max_len=32768
  [ "$name" = gamelog_fuzz ] && max_len=65536
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && "$OLDPWD/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -print_final_stats=1 "$work" > "$work.log" 2>&1); then
    echo "FINDING in $name:"; tail -n 60 "$work.log"; status=1
    # Keep the input that showed it, to run again with the target alone.
    mkdir -p "$build/findings"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$build/findings/" 2>/dev/null || true
    echo "reproducers kept in $build/findings"
  else
    grep -E 'stat::number_of_executed_units|Done' "$work.log" | tail -n 2 || true
  fi
  rm -rf "$work" "$work.log"
done
exit $status
