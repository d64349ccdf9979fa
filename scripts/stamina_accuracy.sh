#!/usr/bin/env bash
# The stamina estimator measured on real matches: each match's game log and
# text log replayed (tools/stamina_accuracy), the mean absolute errors of
# stamina and capacity printed per match and over all of them.
#
#   scripts/stamina_accuracy.sh [--coach] [--play N] [--build DIR] [DIR ...]
#
# Each DIR holds a match.rcg and match.rcl (as scripts/real_match.sh leaves
# them). With --coach the estimates measured are the live coach's own, its
# DIR/coach/datacomp/stamina.csv (the coach ran with export_stats on and
# assign_types other than off), against the last show of each cycle.
# --play N first plays N matches one after another into new folders under
# runs/stamina/ (needs the real server and sample players; see
# scripts/real_match.sh; with --coach the coach is set so) and adds them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
play=0
coach=0
dirs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --coach) coach=1; shift ;;
    --play) play=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n 2,15p "$0"; exit 0 ;;
    -*) echo "stamina_accuracy: unknown option $1" >&2; exit 2 ;;
    *) dirs+=("$1"); shift ;;
  esac
done
case "$play" in ''|*[!0-9]*) echo "stamina_accuracy: --play takes a count" >&2; exit 2 ;; esac

tool=$build/tools/stamina_accuracy/stamina_accuracy
if [ ! -x "$tool" ]; then
  cmake --build "$build" --target stamina_accuracy >/dev/null
fi

conf_args=()
if [ "$coach" = 1 ] && [ "$play" -gt 0 ]; then
  mkdir -p "$root/runs/stamina"
  conf=$root/runs/stamina/coach.conf
  printf 'export_stats on\nassign_types model\ntell_types on\nsubstitutions on\n' >"$conf"
  conf_args=(--coach-conf "$conf")
fi
for ((i = 1; i <= play; i++)); do
  out=$root/runs/stamina/$(date +%Y%m%d-%H%M%S)-$i
  mkdir -p "$(dirname "$out")"
  "$root/scripts/real_match.sh" --port auto --out "$out" --quiet --build "$build" "${conf_args[@]}" >/dev/null || true
  dirs+=("$out")
done
if [ ${#dirs[@]} -eq 0 ]; then
  echo "stamina_accuracy: no match given (DIR ... or --play N)" >&2
  exit 2
fi

results=()
printf '%-40s %8s %12s %12s %10s\n' match samples stamina_mae capacity_mae capacity_%
for dir in "${dirs[@]}"; do
  if [ ! -f "$dir/match.rcg" ] || [ ! -f "$dir/match.rcl" ]; then
    echo "stamina_accuracy: $dir holds no match.rcg and match.rcl" >&2
    continue
  fi
  args=("$dir/match.rcl")
  if [ "$coach" = 1 ]; then
    if [ ! -f "$dir/coach/datacomp/stamina.csv" ]; then
      echo "stamina_accuracy: $dir holds no coach/datacomp/stamina.csv" >&2
      continue
    fi
    args=(--coach "$dir/coach/datacomp/stamina.csv")
    # Our team as the coach knew it.
    team=$(sed -n 's/^team_name[[:space:]]\{1,\}\([A-Za-z0-9_-]\{1,\}\).*/\1/p' "$dir/coach/coach.conf" 2>/dev/null | tail -1)
    [ -z "$team" ] || args+=(--team "$team")
  fi
  if ! line=$("$tool" "$dir/match.rcg" "${args[@]}"); then
    echo "stamina_accuracy: $dir could not be read" >&2
    continue
  fi
  results+=("$line")
  # shellcheck disable=SC2086
  set -- $line
  printf '%-40s %8s %12s %12s %10s\n' "$(basename "$dir")" "$4" "${10}" "${12}" "${14}"
done
[ ${#results[@]} -gt 0 ] || exit 1
# Overall: the errors weighted by each match's samples.
printf '%s\n' "${results[@]}" | awk '{n += $4; s += $4 * $10; c += $4 * $12; p += $4 * $14; m++}
  END {printf "%-40s %8d %12.1f %12.1f %10.2f\n", "all (" m " matches)", n, s / n, c / n, p / n}'
