#!/usr/bin/env bash
# Measures what the coach's settings do to its team's results: whole real
# matches (scripts/real_match.sh, the sample players on both sides), N
# matches per arm and opponent, the arms the same but for our coach's
# settings, the opponents the same but for theirs (none, or this project's
# coach with a coach.conf of its own). Match i of every arm against an
# opponent is played with the server's random seed 1000 + i (the same 18
# player types) and on the same side (the left when i is even), so that arms
# are compared by the paired differences. Every match's result is kept in the
# experiment's folder; a second run adds N more per arm, so an experiment can
# grow over several runs. At the end (and with --report alone) it prints, by
# opponent, per arm the mean goal difference with its 95 % confidence
# interval, wins, draws and losses, and each arm's effect against the first
# arm (and against "naive" when that arm is there).
#
#   scripts/type_effect.sh N [--arms A,B,...] [--opponents O,P,...] [--jobs J] [--out DIR] [--cycles C]
#                            [--build DIR] [--hosts FILE [--remote-root DIR]]
#   scripts/type_effect.sh --report [--arms A,B,...] [--out DIR]
#
# An arm is a name: its coach.conf lines are DIR/arms/NAME.conf when that
# file exists, else one of the built-in arms:
#   off         assign_types off (the coach as it was: types 0 to 10 by number)
#   naive       assign_types naive (the ten fastest types, the fastest forward)
#   model       assign_types model, tell_types on (the role model and the
#               opponents' types told to the players)
#   model_nopt  assign_types model, tell_types off
#   self        the opponent's own settings (assign_types off against "none"):
#               the two sides alike, the harness's own level
# An opponent is a name: DIR/opponents/NAME.conf when that file exists, else
#   none        no coach for the opponents
#   coached     assign_types model, tell_types on, the worth model's weights
#               of today written out (frozen while ours change)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'EOF'
usage: scripts/type_effect.sh N [--arms A,B,...] [--opponents O,P,...] [--jobs J] [--out DIR] [--cycles C]
                              [--build DIR] [--keep-logs] [--hosts FILE [--remote-root DIR]]
       scripts/type_effect.sh --report [--arms A,B,...] [--out DIR]
  N            matches to add per arm and opponent (each run adds N more to what DIR holds)
  --arms       the arms, first the reference (default off,model,model_nopt,naive);
               DIR/arms/NAME.conf gives an arm's coach.conf lines, else a built-in arm
               (off, naive, model, model_nopt; self: the opponent's own settings)
  --opponents  the opponents' coaches (default none): DIR/opponents/NAME.conf, else
               none (no coach) or coached (assign_types model, tell_types on, today's weights);
               DIR/opponents/NAME.build, when there, names the build folder of the
               opponents' coach (one frozen while ours changes)
  --jobs J     matches at once (default: the cores / 5, at least 1; a match keeps 2.5
               to 5 cores busy, and an overloaded server steps before commands arrive);
               with --hosts, on each host
  --out DIR    the experiment's folder (default runs/type_effect)
  --cycles C   the length of each match (default 6000)
  --build DIR  the coach's build folder (default build/ of the project; on the hosts of
               --hosts, theirs unless given)
  --keep-logs  keep the players' logs and the text log (.rcl) of every match
  --hosts FILE play the matches with GNU parallel on the hosts of FILE (parallel's
               --sshloginfile: a line a host, ':' for this machine, N/host for N at once
               there); every host runs scripts/real_match.sh of the same checkout path (or
               --remote-root DIR) and reaches DIR at the same path (a shared file system)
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
opponents=none
jobs=
out=$root/runs/type_effect
cycles=6000
keep_logs=0
report_only=0
arms_given=
hosts=
remote_root=
build=
build_given=
play_one_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --arms) arms=${2:-}; arms_given=1; shift 2 || die "--arms needs a value" ;;
    --opponents) opponents=${2:-}; shift 2 || die "--opponents needs a value" ;;
    --jobs) jobs=${2:-}; shift 2 || die "--jobs needs a value" ;;
    --out) out=${2:-}; shift 2 || die "--out needs a value" ;;
    --cycles) cycles=${2:-}; shift 2 || die "--cycles needs a value" ;;
    --keep-logs) keep_logs=1; shift ;;
    --report) report_only=1; shift ;;
    --hosts) hosts=${2:-}; shift 2 || die "--hosts needs a value" ;;
    --build) build=${2:-}; build_given=1; shift 2 || die "--build needs a value" ;;
    --remote-root) remote_root=${2:-}; shift 2 || die "--remote-root needs a value" ;;
    # One match, as a host of --hosts plays it (the run that started it holds the lock).
    --play-one) [ $# -ge 4 ] || die "--play-one needs ARM OPPONENT INDEX"; play_one_args=("$2" "$3" "$4"); shift 4 ;;
    -h | --help) usage; exit 0 ;;
    [0-9]*) count=$1; shift ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
done
command -v python3 >/dev/null 2>&1 || die "python3 is needed (scripts/install-deps.sh installs it)"
[[ "$cycles" =~ ^[1-9][0-9]*$ ]] && [ $((cycles % 10)) -eq 0 ] || die "--cycles must be a positive multiple of 10"
table=$root/tools/type_effect/effect_table.py
header=arm,match,side,our_goals,their_goals,reached,missed_cycles,seconds,folder,opponent,seed,cycles

# The report reads what is there and makes nothing.
if [ "$report_only" = 1 ]; then
  if [ ! -f "$out/results.csv" ]; then
    echo "no match played yet ($out/results.csv does not exist)"
    exit 0
  fi
  exec python3 "$table" "$out/results.csv" ${arms_given:+"$arms"}
fi

[ "${#play_one_args[@]}" -gt 0 ] || [[ "${count:-}" =~ ^[1-9][0-9]*$ ]] ||
  { usage >&2; die "give the number of matches per arm"; }
[ -e "$out" ] && [ ! -d "$out" ] && die "--out names a file, not a folder: $out"
mkdir -p "$out/arms" "$out/opponents" "$out/matches" 2>/dev/null || die "cannot make the folder $out"
out=$(cd "$out" && pwd)
results=$out/results.csv
[ -n "$build" ] || build=$root/build
mkdir -p "$build" 2>/dev/null || die "cannot make the build folder $build"
build=$(cd "$build" && pwd)

# The seed and the side of match i: the same for every arm and opponent.
seed_of() { echo $((1000 + $1)); }
side_of() { if [ $(($1 % 2)) -eq 1 ]; then echo r; else echo l; fi; }
# A match's folder: matches/[OPPONENT/]ARM-[cCYCLES-]NNNN.
folder_of() {
  local arm=$1 opp=$2 index=$3 dir=$out/matches length=
  [ "$opp" = none ] || dir=$dir/$opp
  [ "$cycles" = 6000 ] || length=c$cycles-
  echo "$dir/$arm-$length$(printf '%04d' "$index")"
}
# The coach.conf of arm $1 against opponent $2.
arm_conf() {
  if [ "$1" = self ] && [ ! -f "$out/arms/self.conf" ]; then
    if [ "$2" = none ]; then echo "$out/arms/off.conf"; else echo "$out/opponents/$2.conf"; fi
  else
    echo "$out/arms/$1.conf"
  fi
}

# Plays arm $1's match $3 against opponent $2 and appends its row to the results.
play_one() {
  local arm=$1 opp=$2 index=$3 side seed folder status=0 line opp_conf=
  side=$(side_of "$index")
  seed=$(seed_of "$index")
  folder=$(folder_of "$arm" "$opp" "$index")
  [ "$opp" = none ] || opp_conf=$out/opponents/$opp.conf
  # An opponent may play a coach of its own build: DIR/opponents/NAME.build
  # holds that build folder's path (a coach frozen while ours changes).
  local opp_build=
  [ -f "$out/opponents/$opp.build" ] && opp_build=$(head -n 1 "$out/opponents/$opp.build")
  rm -rf "$folder"
  mkdir -p "$(dirname "$folder")"
  "$root/scripts/real_match.sh" --port auto --cycles "$cycles" --side "$side" --seed "$seed" --out "$folder" \
    --coach-conf "$(arm_conf "$arm" "$opp")" ${opp_conf:+--opp-coach-conf "$opp_conf"} ${opp_build:+--opp-build "$opp_build"} \
    --build "$build" --quiet > /dev/null 2> "$folder.err" || status=$?
  if [ "$status" = 2 ]; then
    # Bad arguments, no server or no free ports: no match was played.
    echo "type_effect: $arm #$index against $opp not played: $(tail -n 1 "$folder.err")" >&2
    rm -rf "$folder"
    return 0
  fi
  rm -f "$folder.err"
  # The score and whether the match reached its end, as the coach reads the
  # game log (coach --result: LEFT RIGHT SCORE_L SCORE_R LAST_CYCLE TIME_OVER,
  # the first four "-" without a team line); the missed cycles from the
  # server's errors, the wall time from the match's summary.
  local result= rcg words missed seconds
  for rcg in "$folder/match.rcg" "$folder/match.rcg.gz"; do
    if [ -f "$rcg" ]; then
      result=$("$build/src/core/coach" --result "$rcg" 2> /dev/null) || true
      break
    fi
  done
  read -r -a words <<< "$result"
  missed=$(grep -a -c '^Someone missed a cycle' "$folder/server.err" 2> /dev/null) || missed=${missed:-0}
  seconds=$(grep -a -o -E ', [0-9.]+ s wall time' "$folder/summary.txt" 2> /dev/null | head -n 1) || true
  seconds=${seconds#, }
  seconds=${seconds% s wall time}
  if [ "${#words[@]}" = 6 ] && [ "${words[2]}" != - ]; then
    local ours=${words[2]} theirs=${words[3]} reached=0
    [ "$side" = l ] || { ours=${words[3]}; theirs=${words[2]}; }
    [ "${words[4]}" -ge "$cycles" ] && [ "${words[5]}" = 1 ] && reached=1
    line="$ours,$theirs,$reached,$missed,$seconds"
  else
    line="0,0,0,$missed,$seconds"
  fi
  if [ -f "$folder/match.rcg" ]; then
    gzip -f "$folder/match.rcg"
  fi
  if [ "$keep_logs" = 0 ]; then
    rm -rf "$folder/players" "$folder/match.rcl" "$folder/coach/datacomp/world.txt"
  fi
  # One line at a time: the rows of matches that end together stay whole.
  (
    flock 8
    echo "$arm,$index,$side,$line,${folder#"$out"/},$opp,$seed,$cycles" >> "$results"
  ) 8>> "$out/.results.lock"
  echo "type_effect: $arm #$index ($side, seed $seed) against $opp: $line (real_match status $status)"
}

if [ "${#play_one_args[@]}" -gt 0 ]; then
  play_one "${play_one_args[@]}"
  exit 0
fi

if [ -z "$jobs" ]; then
  jobs=$(($(nproc 2>/dev/null || echo 2) / 5))
  [ "$jobs" -ge 1 ] || jobs=1
fi
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "--jobs must be a positive number"
if [ -n "$hosts" ]; then
  [ -f "$hosts" ] || die "no such hosts file: $hosts"
  hosts=$(cd "$(dirname "$hosts")" && pwd)/$(basename "$hosts")
  command -v parallel >/dev/null 2>&1 || die "GNU parallel is needed for --hosts (scripts/install-deps.sh installs it)"
  [ -n "$remote_root" ] || remote_root=$root
fi
[ -z "$remote_root" ] || [ -n "$hosts" ] || die "--remote-root goes with --hosts"

# One run at a time on a folder: two would take the same match numbers. The
# matches inherit the lock, so that a match left playing still holds it.
exec 7>> "$out/.lock"
flock -n 7 || die "another run is playing into $out (it holds $out/.lock); wait for it to end or give another --out"

# The results: a damaged file is refused before any match is played; an
# empty one gets the header; one of an older run gets the new columns
# (opponent none, no seed, 6000 cycles), its rows kept.
python3 "$table" --check "$results" || exit 2
if [ ! -s "$results" ]; then
  echo "$header" > "$results"
else
  python3 "$table" --upgrade "$results" || die "cannot bring $results to the columns $header"
fi


IFS=, read -r -a arm_list <<< "$arms"
IFS=, read -r -a opp_list <<< "$opponents"
[ "${#arm_list[@]}" -ge 1 ] || die "no arm given"
[ "${#opp_list[@]}" -ge 1 ] || die "no opponent given"
for opp in "${opp_list[@]}"; do
  [[ "$opp" =~ ^[A-Za-z0-9_-]+$ ]] || die "an opponent's name is letters, digits, '-' and '_': $opp"
  conf=$out/opponents/$opp.conf
  [ -f "$conf" ] && continue
  case "$opp" in
    none) ;;
    coached)
      {
        echo "# The opponents' coach: the worth model and the pt message, with the"
        echo "# weights of 2027-01-04 and that day's statistics mode written out, so"
        echo "# that they stay while ours change."
        printf 'export_stats on\nassign_types model\ntell_types on\nstatistics_mode classic\n'
        for role_weights in "goalie 0.2 0.1 0.0 0.1 0.1 0.0 1.0" "defender 1.0 0.3 0.3 0.1 0.1 0.2 0.0" \
                            "midfielder 1.0 0.3 0.6 0.2 0.2 0.1 0.0" "forward 1.3 0.4 0.3 0.3 0.3 0.1 0.0"; do
          read -r role w1 w2 w3 w4 w5 w6 w7 <<< "$role_weights"
          printf 'type_weight_%s_speed %s\ntype_weight_%s_accel %s\ntype_weight_%s_stamina %s\n' \
            "$role" "$w1" "$role" "$w2" "$role" "$w3"
          printf 'type_weight_%s_kick_area %s\ntype_weight_%s_kick_noise %s\ntype_weight_%s_turn %s\n' \
            "$role" "$w4" "$role" "$w5" "$role" "$w6"
          printf 'type_weight_%s_catch %s\n' "$role" "$w7"
        done
      } > "$conf" ;;
    *) die "no opponent $opp: write its coach.conf lines into $conf" ;;
  esac
done
for arm in "${arm_list[@]}"; do
  [[ "$arm" =~ ^[A-Za-z0-9_-]+$ ]] || die "an arm's name is letters, digits, '-' and '_': $arm"
  conf=$out/arms/$arm.conf
  [ -f "$conf" ] && continue
  case "$arm" in
    off | self) printf 'export_stats on\nassign_types off\n' > "$out/arms/off.conf" ;;
    naive) printf 'export_stats on\nassign_types naive\ntell_types off\n' > "$conf" ;;
    model) printf 'export_stats on\nassign_types model\ntell_types on\n' > "$conf" ;;
    model_nopt) printf 'export_stats on\nassign_types model\ntell_types off\n' > "$conf" ;;
    *) die "no arm $arm: write its coach.conf lines into $conf" ;;
  esac
done

# The coach is built once, before the matches start side by side.
if [ ! -x "$build/src/core/coach" ] || [ -n "$(find "$root/src" -newer "$build/src/core/coach" -print -quit)" ]; then
  generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" "${generator[@]}" > /dev/null
  cmake --build "$build" --target coach -j "$(nproc 2>/dev/null || echo 2)" > /dev/null || die "the coach's build failed"
fi

# The plan: N more matches per arm and opponent, from one past the highest
# number the arm has against that opponent at this length; the arms interleaved.
declare -A base
while IFS=, read -r key next; do base[$key]=$next; done < <(python3 - "$results" "$cycles" <<'EOF'
import csv, sys
highest = {}
with open(sys.argv[1], newline="", encoding="utf-8", errors="replace") as f:
    for row in csv.DictReader(f):
        try:
            if int(row.get("cycles") or 6000) != int(sys.argv[2]):
                continue
            key = "%s:%s" % (row.get("opponent") or "none", row["arm"])
            highest[key] = max(highest.get(key, -1), int(row["match"]))
        except (KeyError, TypeError, ValueError):
            continue
for key, n in highest.items():
    print("%s,%d" % (key, n + 1))
EOF
)
plan=()
for ((i = 0; i < count; ++i)); do
  for opp in "${opp_list[@]}"; do
    for arm in "${arm_list[@]}"; do plan+=("$arm $opp $((${base[$opp:$arm]:-0} + i))"); done
  done
done
echo "type_effect: ${#plan[@]} matches (${count} per arm and opponent: $arms against $opponents), $jobs at once${hosts:+ on each host of $hosts}; results in $results"

# Every match runs in a process group of its own (job control on while it
# starts), so that a stop reaches real_match.sh and everything it started;
# the script's own commands stay in its group, which Ctrl-C reaches.
declare -A running=()  # pid of a match's group -> its folder
stop_groups() {
  local pid i
  for pid in "${!running[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for ((i = 0; i < 150; ++i)); do
    local left=0
    for pid in "${!running[@]}"; do kill -0 -- "-$pid" 2>/dev/null && left=1; done
    [ "$left" = 0 ] && break
    sleep 0.1
  done
  for pid in "${!running[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
stopped() {
  trap - INT TERM
  local folder n=${#running[@]}
  stop_groups
  for folder in "${running[@]}"; do [ -z "$folder" ] || rm -rf "$folder" "$folder.err"; done
  if [ -n "$hosts" ]; then
    # The matches GNU parallel had started: the folders without a row go.
    local item arm opp index
    n=0
    for item in "${plan[@]}"; do
      read -r arm opp index <<< "$item"
      folder=$(folder_of "$arm" "$opp" "$index")
      [ -e "$folder" ] || [ -e "$folder.err" ] || continue
      grep -q ",${folder#"$out"/},$opp," "$results" 2>/dev/null && continue
      rm -rf "$folder" "$folder.err"
      n=$((n + 1))
    done
  fi
  echo "type_effect: stopped; $n match$([ "$n" = 1 ] || echo es) stopped (their folders removed); the results so far are in $results" >&2
  exit 130
}
trap stopped INT TERM

if [ -n "$hosts" ]; then
  # GNU parallel plays the plan; each job is this script's --play-one on its host.
  printf '%s\n' "${plan[@]}" > "$out/.plan"
  remote=$(printf '%q' "$remote_root/scripts/type_effect.sh")
  set -m
  parallel --will-cite --sshloginfile "$hosts" -j "$jobs" --colsep ' ' --line-buffer --delay 2 --termseq TERM,5000,KILL,25 \
    "bash $remote --play-one {1} {2} {3} --out $(printf '%q' "$out") --cycles $cycles$([ "$keep_logs" = 0 ] || echo ' --keep-logs')${build_given:+ --build $(printf '%q' "$build")}" \
    < "$out/.plan" &
  set +m
  running[$!]=
  status=0
  wait "$!" || status=$?
  unset "running[$!]"
  rm -f "$out/.plan"
  [ "$status" = 0 ] || echo "type_effect: GNU parallel ended with status $status" >&2
else
  for item in "${plan[@]}"; do
    while :; do
      for pid in "${!running[@]}"; do kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; unset "running[$pid]"; }; done
      [ "${#running[@]}" -lt "$jobs" ] && break
      sleep 1
    done
    read -r arm opp index <<< "$item"
    set -m
    play_one "$arm" "$opp" "$index" &
    set +m
    running[$!]=$(folder_of "$arm" "$opp" "$index")
    sleep 2  # the servers' start-ups one after the other
  done
  for pid in "${!running[@]}"; do wait "$pid" 2>/dev/null || true; unset "running[$pid]"; done
fi
python3 "$table" "$results" ${arms_given:+"$arms"}
