#!/usr/bin/env bash
# Plays a practice match: builds the coach and the practice server, runs a
# whole fast match in a new run folder, and prints the coach's report, the
# pass log's summary and the coach's counters beside the ground truth.
#   scripts/demo.sh [practice_server options...]    e.g. --seed 7, --side r
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh

build=build
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
jobs=$(nproc 2>/dev/null || echo 2)

# Our team and side, as the practice server will take them from the options.
team=Kolvado
side=l
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[$i]}" in
    --team) team=${args[$((i + 1))]:-$team} ;;
    --team=*) team=${args[$i]#--team=} ;;
    --side) side=${args[$((i + 1))]:-$side} ;;
    --side=*) side=${args[$i]#--side=} ;;
  esac
done

stamp=$(date +%Y%m%d-%H%M%S)
run="run/$stamp"
n=1
while [ -e "$run" ]; do run="run/$stamp-$n"; n=$((n + 1)); done
mkdir -p "$run/datacomp"

echo "building the coach and the practice server in $build/ (log: $run/build.log)"
{
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" "${generator[@]}" -DCOACH_WERROR=ON
  cmake --build "$build" --target coach practice_server -j "$jobs"
} > "$run/build.log" 2>&1 || { tail -n 30 "$run/build.log"; echo "demo: the build failed" >&2; exit 1; }

server_bin="$root/$build/tools/practice_server/practice_server"
coach_bin="$root/$build/src/core/coach"
cd "$run"

server_pid=
coach_pid=
stop_all() {
  [ -n "$coach_pid" ] && kill "$coach_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
}
trap stop_all EXIT INT TERM

start=$(date +%s.%N)
"$server_bin" --fast --coach-port 0 --trainer-port 0 --connect-timeout 30 --progress \
  --truth truth.csv --players-log players.log "$@" > server.log 2> server.err &
server_pid=$!

# The server picks free ports and names them on its first line.
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^practice_server: coach port \([0-9]*\),.*/\1/p' server.log)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  cat server.err >&2
  echo "demo: the practice server did not start" >&2
  exit 1
fi
printf 'server 127.0.0.1\nport %s\nteam_name %s\nexport_stats on\nassign_types model\n' "$port" "$team" > coach.conf
"$coach_bin" > coach.out 2> coach.err &
coach_pid=$!

# One line of progress while the match runs, on a terminal only:
# "progress: cycle 1200 score 1-0" becomes "cycle 1200   Kolvado 1 : 0 Opponent".
progress() {
  awk '/^practice_server: seed/ { left = $4; right = $7 }
       /^progress:/ { line = $0 }
       END { if (line == "") exit; split(line, f, " "); split(f[5], s, "-");
             printf "\r  cycle %4d   %s %s : %s %s   ", f[3], left, s[1], s[2], right }' server.log
}
if [ -t 1 ]; then
  while kill -0 "$server_pid" 2>/dev/null; do
    progress
    sleep 0.2
  done
  progress
  echo
fi
server_status=0
wait "$server_pid" || server_status=$?
server_pid=
# The coach ends by itself about a second after the server falls silent.
for _ in $(seq 1 300); do
  kill -0 "$coach_pid" 2>/dev/null || break
  sleep 0.1
done
coach_status=0
if kill -0 "$coach_pid" 2>/dev/null; then
  kill "$coach_pid" 2>/dev/null || true
  coach_status=124
fi
wait "$coach_pid" 2>/dev/null || coach_status=$?
coach_pid=
seconds=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')

echo
sed -n 's/^practice_server: //p' server.log | grep -v '^coach port' || true
echo "match and report in $seconds s"

echo
echo "== The coach's report"
if grep -q '^Logging SBE information' coach.out; then
  sed -n '/^Logging SBE information/,$p' coach.out
else
  cat coach.out
fi

echo
echo "== The advice the players heard (players.log)"
# Each batch ends with its activation text: "(hear 836 online_coach_left (rule (on (KDefB1 ...))))".
awk '/ \(rule \(on \(/ {
       n++; text = $0; sub(/^.* \(rule \(on \(/, "", text); sub(/\)+$/, "", text);
       kind = (text ~ /^KDef/) ? "defensive" : ((text ~ /^KOff/) ? "offensive" : "other");
       count[kind]++;
       if (n <= 8) printf "  cycle %5s  %-9s  %s\n", $2, kind, text;
     }
     END {
       if (n == 0) { print "  no advice: play stopped with the score unchanged"; exit }
       if (n > 8) printf "  ... %d batches more\n", n - 8;
       printf "  %d %s: %d defensive, %d offensive\n", n, n == 1 ? "batch" : "batches", count["defensive"], count["offensive"]
     }' players.log

echo
echo "== The pass log (datacomp/coachlog)"
awk '{ n++; if ($2 == 1) ok++; else lost++; if (n == 1) first = $1; last = $1 }
     END { if (n == 0) { print "  no pass of " team " logged"; exit }
           printf "  %d passes of %s logged: %d reached a teammate (1), %d did not (0); cycles %d to %d\n",
                  n, team, ok, lost, first, last }' team="$team" datacomp/coachlog

echo
echo "== The coach's counters beside the ground truth (truth.csv)"
awk -F'\t' -v side="$side" '
  # The coach report: "  Pass count: 344" under "Teammates:" and "Opponents:".
  FILENAME == "coach.out" {
    if ($0 ~ /^Teammates:/) t = "us"; else if ($0 ~ /^Opponents:/) t = "them";
    if (t != "" && $0 ~ /^  [A-Za-z_ ]+: /) {
      name = $0; sub(/^  /, "", name); value = name; sub(/: .*/, "", name); sub(/^[^:]*: /, "", value);
      coach[t, name] = value
    }
    next
  }
  # The truth: "cycle,counter,SIDE,,...,NAME,VALUE" for each team.
  {
    n = split($0, f, ",");
    if (f[2] == "counter" && f[4] == "") truth[(f[3] == side) ? "us" : "them", f[11]] = f[12]
    if (f[2] == "team") names[(f[3] == side) ? "us" : "them"] = f[11]
  }
  END {
    split("Pass count:passes,Success_pass_count:passes_success,Caught shoot count:shots_caught," \
          "goaled shoot count:shots_goal,dribble count:dribbles,kickabled:kickabled," \
          "kickabled_w_kick:kickabled_w_kick,cycles have ball:cycles_have_ball", rows, ",");
    printf "  %-22s %18s %18s\n", "", names["us"], names["them"];
    printf "  %-22s %9s %8s %9s %8s\n", "", "coach", "truth", "coach", "truth";
    for (i = 1; i in rows; i++) {
      split(rows[i], p, ":");
      printf "  %-22s %9s %8s %9s %8s\n", p[1], \
             (("us", p[1]) in coach) ? coach["us", p[1]] : "-", truth["us", p[2]], \
             (("them", p[1]) in coach) ? coach["them", p[1]] : "-", truth["them", p[2]]
    }
    split("kicks passes_intercepted passes_stopped passes_contested shots shots_missed goals", extra, " ");
    print "  only in the truth:";
    for (i = 1; i in extra; i++)
      printf "  %-22s %9s %8s %9s %8s\n", extra[i], "", truth["us", extra[i]], "", truth["them", extra[i]]
  }' coach.out <(tr -d '\r' < truth.csv)

echo
echo "== The match page (written by the coach beside its export)"
page=
if [ -f datacomp/match_report.html ]; then
  page="$root/$run/datacomp/match_report.html"
  grep -h '^Match page' coach.out | sed 's/^/  /'
else
  grep -h '^Match page\|^Statistics export' coach.out | sed 's/^/  /'
  echo "  no page: the export failed"
fi

echo
echo "== Files (in $run)"
printf '  %-28s %s\n' \
  "coach.conf" "the coach's settings" \
  "coach.out" "the coach's standard output, the report at its end" \
  "coach.err" "the coach's error replies and warnings" \
  "datacomp/coachlog" "the coach's pass log" \
  "datacomp/events.csv" "one row per pass, dribble and shot the coach saw" \
  "datacomp/summary.json" "the coach's counters, figures and players" \
  "datacomp/match_report.html" "the match page" \
  "truth.csv" "the practice server's ground truth" \
  "players.log" "the coach's advice as the players heard it" \
  "server.log" "the practice server's messages and progress" \
  "server.err" "the practice server's errors" \
  "build.log" "the build"

if [ -n "$page" ]; then echo; echo "match page: $page"; fi
if [ "$server_status" -ne 0 ] || [ "$coach_status" -ne 0 ]; then
  echo "demo: practice server status $server_status, coach status $coach_status" >&2
  exit 1
fi
