#!/usr/bin/env bash
# Measures what the coach's choice of player types does to its team's
# results: whole real matches (scripts/real_match.sh, the sample players on
# both sides, the other side without a coach), N matches per arm, the arms
# the same but for the coach's settings. Every match's result is kept in the
# experiment's folder; a second run adds N more per arm, so an experiment can
# grow over several runs. At the end (and with --report alone) it prints per
# arm the mean goal difference with its 95 % confidence interval, wins, draws
# and losses, and each arm's effect against the first arm (and against
# "naive" when that arm is there), with its 95 % confidence interval.
#
#   scripts/type_effect.sh N [--arms A,B,...] [--jobs J] [--out DIR] [--cycles C]
#   scripts/type_effect.sh --report [--out DIR]
#
# An arm is a name: its coach.conf lines are DIR/arms/NAME.conf when that
# file exists, else one of the built-in arms:
#   off         assign_types off (the coach as it was: types 0 to 10 by number)
#   naive       assign_types naive (the ten fastest types, the fastest forward)
#   model       assign_types model, tell_types on (the role model and the
#               opponents' types told to the players)
#   model_nopt  assign_types model, tell_types off
# Matches alternate the sides: match i plays on the left when i is even.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'EOF'
usage: scripts/type_effect.sh N [--arms A,B,...] [--jobs J] [--out DIR] [--cycles C] [--keep-logs]
       scripts/type_effect.sh --report [--arms A,B,...] [--out DIR]
  N            matches to add per arm (each run adds N more to what DIR holds)
  --arms       the arms, first the reference (default off,model,model_nopt,naive);
               DIR/arms/NAME.conf gives an arm's coach.conf lines, else a built-in arm
  --jobs J     matches at once (default: the cores / 5, at least 1; a match keeps 2.5
               to 5 cores busy, and an overloaded server steps before commands arrive)
  --out DIR    the experiment's folder (default runs/type_effect)
  --cycles C   the length of each match (default 6000)
  --keep-logs  keep the players' logs and the text log (.rcl) of every match
  --report     print the table of what DIR holds (of the --arms given, in their order),
               playing nothing
EOF
}
die() {
  echo "type_effect: $*" >&2
  exit 2
}

count=
arms=off,model,model_nopt,naive
jobs=
out=$root/runs/type_effect
cycles=6000
keep_logs=0
report_only=0
arms_given=
while [ $# -gt 0 ]; do
  case "$1" in
    --arms) arms=${2:-}; arms_given=1; shift 2 || die "--arms needs a value" ;;
    --jobs) jobs=${2:-}; shift 2 || die "--jobs needs a value" ;;
    --out) out=${2:-}; shift 2 || die "--out needs a value" ;;
    --cycles) cycles=${2:-}; shift 2 || die "--cycles needs a value" ;;
    --keep-logs) keep_logs=1; shift ;;
    --report) report_only=1; shift ;;
    -h | --help) usage; exit 0 ;;
    [0-9]*) count=$1; shift ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
done
command -v python3 >/dev/null 2>&1 || die "python3 is needed (scripts/install-deps.sh installs it)"
mkdir -p "$out/arms" "$out/matches" || die "cannot make the folder $out"
out=$(cd "$out" && pwd)
results=$out/results.csv
[ -f "$results" ] || echo "arm,match,side,our_goals,their_goals,reached,missed_cycles,seconds,folder" > "$results"

report() {
  python3 "$root/tools/type_effect/effect_table.py" "$results" ${arms_given:+"$arms"}
}
if [ "$report_only" = 1 ]; then
  report
  exit 0
fi
[[ "${count:-}" =~ ^[1-9][0-9]*$ ]] || { usage >&2; die "give the number of matches per arm"; }
if [ -z "$jobs" ]; then
  jobs=$(($(nproc 2>/dev/null || echo 2) / 5))
  [ "$jobs" -ge 1 ] || jobs=1
fi
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "--jobs must be a positive number"

IFS=, read -r -a arm_list <<< "$arms"
[ "${#arm_list[@]}" -ge 1 ] || die "no arm given"
for arm in "${arm_list[@]}"; do
  [[ "$arm" =~ ^[A-Za-z0-9_-]+$ ]] || die "an arm's name is letters, digits, '-' and '_': $arm"
  conf=$out/arms/$arm.conf
  [ -f "$conf" ] && continue
  case "$arm" in
    off) printf 'export_stats on\nassign_types off\n' > "$conf" ;;
    naive) printf 'export_stats on\nassign_types naive\ntell_types off\n' > "$conf" ;;
    model) printf 'export_stats on\nassign_types model\ntell_types on\n' > "$conf" ;;
    model_nopt) printf 'export_stats on\nassign_types model\ntell_types off\n' > "$conf" ;;
    *) die "no arm $arm: write its coach.conf lines into $conf" ;;
  esac
done

# The coach is built once, before the matches start side by side.
build=$root/build
if [ ! -x "$build/src/core/coach" ] || [ -n "$(find "$root/src" -newer "$build/src/core/coach" -print -quit)" ]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" "${generator[@]}" > /dev/null
  cmake --build "$build" --target coach -j "$(nproc 2>/dev/null || echo 2)" > /dev/null || die "the coach's build failed"
fi

# The next match number of each arm: one past the highest it has.
next_index() {
  awk -F, -v arm="$1" 'NR > 1 && $1 == arm && $2 + 1 > n { n = $2 + 1 } END { print n + 0 }' "$results"
}

# Plays arm $1's match $2 and appends its row to the results.
play_one() {
  local arm=$1 index=$2 side folder status=0 line
  side=l
  [ $((index % 2)) -eq 1 ] && side=r
  folder=$out/matches/$arm-$(printf '%04d' "$index")
  rm -rf "$folder"
  "$root/scripts/real_match.sh" --port auto --cycles "$cycles" --side "$side" --out "$folder" \
    --coach-conf "$out/arms/$arm.conf" --build "$build" --quiet > /dev/null 2> "$out/matches/.$arm-$index.err" ||
    status=$?
  if [ "$status" = 2 ]; then
    # Bad arguments, no server or no free ports: no match was played.
    echo "type_effect: $arm #$index not played: $(tail -n 1 "$out/matches/.$arm-$index.err")" >&2
    return 0
  fi
  rm -f "$out/matches/.$arm-$index.err"
  line=$(python3 - "$folder" "$side" "$cycles" <<'EOF'
import os, re, sys
folder, side, cycles = sys.argv[1], sys.argv[2], int(sys.argv[3])
teams, last, over = None, 0, False
try:
    with open(os.path.join(folder, "match.rcg"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("(show "):
                last = int(line[6:line.index(" ", 6)])
            elif line.startswith("(team "):
                teams = line.split()
            elif line.startswith("(playmode ") and line.split()[2].startswith("time_over"):
                over = True
except OSError:
    pass
missed = 0
try:
    with open(os.path.join(folder, "server.err"), encoding="utf-8", errors="replace") as f:
        missed = sum(1 for l in f if l.startswith("Someone missed a cycle"))
except OSError:
    pass
seconds = ""
try:
    with open(os.path.join(folder, "summary.txt"), encoding="utf-8") as f:
        m = re.search(r", ([0-9.]+) s wall time", f.read())
        seconds = m.group(1) if m else ""
except OSError:
    pass
if teams:
    left, right = int(teams[4]), int(teams[5].rstrip(")"))
    ours, theirs = (left, right) if side == "l" else (right, left)
    print("%d,%d,%d,%d,%s" % (ours, theirs, 1 if last >= cycles and over else 0, missed, seconds))
else:
    print("0,0,0,%d,%s" % (missed, seconds))
EOF
)
  if [ -f "$folder/match.rcg" ]; then
    gzip -f "$folder/match.rcg"
  fi
  if [ "$keep_logs" = 0 ]; then
    rm -rf "$folder/players" "$folder/match.rcl" "$folder/coach/datacomp/world.txt"
  fi
  # One line at a time: the rows of matches that end together stay whole.
  (
    flock 8
    echo "$arm,$index,$side,$line,${folder#"$out"/}" >> "$results"
  ) 8>> "$out/.results.lock"
  echo "type_effect: $arm #$index ($side): $line (real_match status $status)"
}

# The plan: N more matches per arm, the arms interleaved.
plan=()
declare -A base
for arm in "${arm_list[@]}"; do base[$arm]=$(next_index "$arm"); done
for ((i = 0; i < count; ++i)); do
  for arm in "${arm_list[@]}"; do plan+=("$arm:$((base[$arm] + i))"); done
done
echo "type_effect: ${#plan[@]} matches (${count} per arm: $arms), $jobs at once; results in $results"

running=()
stopped() {
  trap - INT TERM
  echo "type_effect: stopped; the results so far are in $results" >&2
  for pid in "${running[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  exit 130
}
trap stopped INT TERM
for item in "${plan[@]}"; do
  while :; do
    alive=()
    for pid in "${running[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
    running=("${alive[@]}")
    [ "${#running[@]}" -lt "$jobs" ] && break
    sleep 1
  done
  play_one "${item%%:*}" "${item##*:}" &
  running+=($!)
  sleep 2  # the servers' start-ups one after the other
done
wait
report
