#!/usr/bin/env bash
# Plays one real match on 127.0.0.1: the simulator's server in synchronous
# mode, our team (eleven sample players, or the user's own start command),
# eleven sample players against it, and this project's online coach for our
# team. Everything lands in one run folder; a summary is printed at the end.
#
#   scripts/real_match.sh [--cycles N] [--side l|r] [--port P|auto] [--out DIR]
#                         [--team-cmd CMD] [--opp-cmd CMD] [--coach-conf FILE]
#                         [--statistics-mode classic|exact] [--build DIR] [--timeout SECONDS] [--quiet]
#                         [--opp-coach-conf FILE [--opp-build DIR] | --opp-coach-cmd CMD] [--seed N]
#                         [server::KEY=VALUE ...]
#
# Exit status: 0 when the match reached its end and the coach exited 0;
# 1 otherwise; 2 for bad arguments or ports that are taken.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
caller_dir=$(pwd)

usage() {
  cat <<'EOF'
usage: scripts/real_match.sh [options] [server::KEY=VALUE ...]
  --cycles N         length of the match in cycles (default 6000; a multiple of 10:
                     two halves when it is a multiple of 20, else one)
  --side l|r         our team's side (default l; the left team is the first to connect)
  --port P|auto      the server's ports P (players), P+1 (trainer), P+2 (online coaches);
                     default 6000; auto picks a free triple
  --out DIR          the run folder (default: a new folder under runs/)
  --team-cmd CMD     start our team with CMD (run by bash in the folder of its first word;
                     $SERVER_HOST and $SERVER_PORT name the server) instead of 11 sample players
  --opp-cmd CMD      the same for the opponents
  --coach-conf FILE  the coach's coach.conf (the script appends server, port and team_name)
  --opp-coach-conf FILE
                     an online coach for the opponents too: this project's coach with that
                     coach.conf (server, port and the opponents' team_name appended); its
                     files go into opp_coach/ of the run folder
  --opp-build DIR    with --opp-coach-conf: the opponents' coach from the build in DIR (a
                     coach frozen while ours changes), never built by the script
  --opp-coach-cmd CMD
                     the opponents' online coach started by CMD, run as --team-cmd is, with
                     $SERVER_HOST, $SERVER_PORT (the online coaches' port) and $TEAM_NAME
                     (the opponents' name); its output goes to opp_coach/coach.log
  --seed N           the server's random seed (player::random_seed=N): the same N,
                     the same 18 player types
  --statistics-mode classic|exact
                     the coach's estimator (appended to its coach.conf; without it the
                     coach.conf's statistics_mode holds, exact by default as in any live run)
  --build DIR        the coach's build folder (default build/ of the project; built when needed)
  --timeout SECONDS  the longest the match may take (default 60 + cycles / 20; at most 604800)
  --quiet            print only the summary
The server: $RCSSSERVER, else $PEERS_ENV's, else rcssserver on PATH, else the test peers
beside the project (../shared/peers/build.sh). Sample players: $SAMPLE_PLAYER with
$SAMPLE_PLAYER_DIR, else the test peers.
EOF
}

die() {
  echo "real_match: $*" >&2
  exit 2
}

cycles=6000
side=l
port_arg=6000
out=
team_cmd=
opp_cmd=
coach_conf=
opp_coach_conf=
opp_coach_cmd=
opp_build=
seed=
statistics_mode=
build=
timeout=
quiet=0
server_extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles) cycles=${2:-}; shift 2 || die "--cycles needs a value" ;;
    --side) side=${2:-}; shift 2 || die "--side needs a value" ;;
    --port) port_arg=${2:-}; shift 2 || die "--port needs a value" ;;
    --out) out=${2:-}; shift 2 || die "--out needs a value" ;;
    --team-cmd) team_cmd=${2:-}; shift 2 || die "--team-cmd needs a value" ;;
    --opp-cmd) opp_cmd=${2:-}; shift 2 || die "--opp-cmd needs a value" ;;
    --coach-conf) coach_conf=${2:-}; shift 2 || die "--coach-conf needs a value" ;;
    --opp-coach-conf) opp_coach_conf=${2:-}; shift 2 || die "--opp-coach-conf needs a value" ;;
    --opp-coach-cmd) opp_coach_cmd=${2:-}; shift 2 || die "--opp-coach-cmd needs a value" ;;
    --opp-build) opp_build=${2:-}; shift 2 || die "--opp-build needs a value" ;;
    --seed) seed=${2:-}; shift 2 || die "--seed needs a value" ;;
    --statistics-mode) statistics_mode=${2:-}; shift 2 || die "--statistics-mode needs a value" ;;
    --build) build=${2:-}; shift 2 || die "--build needs a value" ;;
    --timeout) timeout=${2:-}; shift 2 || die "--timeout needs a value" ;;
    --quiet) quiet=1; shift ;;
    -h | --help) usage; exit 0 ;;
    server::*=* | player::*=*) server_extra+=("$1"); shift ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
done

[[ "$cycles" =~ ^[1-9][0-9]*$ ]] && [ $((cycles % 10)) -eq 0 ] || die "--cycles must be a positive multiple of 10"
[ "$side" = l ] || [ "$side" = r ] || die "--side must be l or r"
[ -z "$statistics_mode" ] || [ "$statistics_mode" = classic ] || [ "$statistics_mode" = exact ] ||
  die "--statistics-mode must be classic or exact"
[ "$port_arg" = auto ] || { [[ "$port_arg" =~ ^[0-9]+$ ]] && [ "$port_arg" -ge 1 ] && [ "$port_arg" -le 65533 ]; } ||
  die "--port must be a port number or auto"
[ -z "$timeout" ] || [[ "$timeout" =~ ^[1-9][0-9]*$ ]] || die "--timeout must be a number of seconds"
# A week at most: the waits count in tenths of a second, far from overflowing.
[ -z "$timeout" ] || { [ "${#timeout}" -le 6 ] && [ "$timeout" -le 604800 ]; } ||
  die "--timeout must be at most 604800 seconds (a week)"
[ -z "$seed" ] || { [[ "$seed" =~ ^(0|[1-9][0-9]{0,8})$ ]] && [ "$seed" -le 2147483647 ]; } ||
  die "--seed must be a number from 0 to 2147483647"
[ -z "$opp_coach_conf" ] || [ -z "$opp_coach_cmd" ] || die "give --opp-coach-conf or --opp-coach-cmd, not both"
opp_coach_bin=
if [ -n "$opp_build" ]; then
  [ -n "$opp_coach_conf" ] || die "--opp-build goes with --opp-coach-conf"
  opp_coach_bin=$(cd "$opp_build" 2>/dev/null && pwd)/src/core/coach
  [ -x "$opp_coach_bin" ] || die "no coach built in $opp_build (src/core/coach)"
fi
[ -n "$timeout" ] || timeout=$((60 + cycles / 20))
if [ -n "$coach_conf" ]; then
  [ -f "$coach_conf" ] || die "no such file: $coach_conf"
  coach_conf=$(cd "$(dirname "$coach_conf")" && pwd)/$(basename "$coach_conf")
fi
if [ -n "$opp_coach_conf" ]; then
  [ -f "$opp_coach_conf" ] || die "no such file: $opp_coach_conf"
  opp_coach_conf=$(cd "$(dirname "$opp_coach_conf")" && pwd)/$(basename "$opp_coach_conf")
fi
[ -z "$seed" ] || server_extra=("player::random_seed=$seed" "${server_extra[@]}")
if [ -n "$out" ] && [ -e "$out" ] && [ ! -d "$out" ]; then
  die "--out names a file, not a folder: $out"
fi
if [ -z "$build" ]; then
  build="$root/build"
else
  mkdir -p "$build" || die "cannot make the build folder $build"
  build=$(cd "$build" && pwd)
fi

say() { [ "$quiet" = 1 ] || echo "$@"; }

# ---- The programs.

# The test peers' env.sh: $PEERS_ENV, else built by ../shared/peers/build.sh.
peers_env() {
  if [ -n "${PEERS_ENV:-}" ]; then
    [ -f "$PEERS_ENV" ] || die "PEERS_ENV names no file: $PEERS_ENV"
    echo "$PEERS_ENV"
    return 0
  fi
  local script="$root/../shared/peers/build.sh"
  [ -f "$script" ] || return 1
  local log=${TMPDIR:-/tmp}/real_match-peers.$$.log
  say "building or checking the test peers (../shared/peers/build.sh)" >&2
  if bash "$script" 2> "$log" | tail -n 1; then
    [ "$quiet" = 1 ] || cat "$log" >&2
    rm -f "$log"
  else
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
}
peers_loaded=0
load_peers() {
  [ "$peers_loaded" = 1 ] && return 0
  local env_file status=0
  env_file=$(peers_env) || status=$?
  [ "$status" = 1 ] && die "no $1: set RCSSSERVER / SAMPLE_PLAYER and SAMPLE_PLAYER_DIR, or PEERS_ENV=path/to/env.sh, or put the test peers in ../shared/peers"
  [ "$status" = 0 ] || exit 2
  [ -n "$env_file" ] && [ -f "$env_file" ] || die "the test peers' build gave no env.sh"
  local user_server=${RCSSSERVER:-} user_player=${SAMPLE_PLAYER:-} user_player_dir=${SAMPLE_PLAYER_DIR:-}
  # shellcheck disable=SC1090
  . "$env_file"
  [ -n "$user_server" ] && RCSSSERVER=$user_server
  [ -n "$user_player" ] && SAMPLE_PLAYER=$user_player && SAMPLE_PLAYER_DIR=${user_player_dir:-$(dirname "$user_player")}
  peers_loaded=1
}

server_bin=${RCSSSERVER:-}
if [ -z "$server_bin" ] && [ -n "${PEERS_ENV:-}" ]; then
  load_peers server
  server_bin=$RCSSSERVER
fi
[ -n "$server_bin" ] || server_bin=$(command -v rcssserver || true)
if [ -z "$server_bin" ]; then
  load_peers server
  server_bin=$RCSSSERVER
fi
[ -x "$server_bin" ] || die "the server is not an executable: $server_bin"
if { [ -z "$team_cmd" ] || [ -z "$opp_cmd" ]; } && [ -z "${SAMPLE_PLAYER:-}" ]; then load_peers "sample player"; fi
if [ -z "$team_cmd" ] || [ -z "$opp_cmd" ]; then
  [ -x "${SAMPLE_PLAYER:-}" ] || die "the sample player is not an executable: ${SAMPLE_PLAYER:-}"
  [ -d "${SAMPLE_PLAYER_DIR:-}" ] || SAMPLE_PLAYER_DIR=$(dirname "$SAMPLE_PLAYER")
fi
command -v python3 >/dev/null 2>&1 || die "python3 is needed (scripts/install-deps.sh installs it)"

# The coach, built when its sources changed; runs side by side wait for
# each other's build.
coach_bin="$build/src/core/coach"
build_log=$(mktemp "${TMPDIR:-/tmp}/real_match-build.XXXXXX")
build_coach() {
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  mkdir -p "$build" || return 1
  exec 9>> "$build/.real_match.lock"
  flock 9 || return 1
  if [ ! -f "$build/CMakeCache.txt" ]; then
    say "configuring the coach's build in $build" >&2
    cmake -S "$root" -B "$build" "${generator[@]}" || return 1
  fi
  cmake --build "$build" --target coach -j "$(nproc 2>/dev/null || echo 2)"
}
build_status=0
build_coach > "$build_log" 2>&1 || build_status=$?
exec 9>&-
if [ "$build_status" -ne 0 ]; then
  tail -n 30 "$build_log" >&2
  rm -f "$build_log"
  die "the coach's build in $build failed"
fi
rm -f "$build_log"
[ -x "$coach_bin" ] || die "no coach program at $coach_bin"

# ---- The run folder.

if [ -z "$out" ]; then
  stamp=$(date +%Y%m%d-%H%M%S)
  out="$root/runs/$stamp"
  n=1
  while [ -e "$out" ]; do out="$root/runs/$stamp-$n"; n=$((n + 1)); done
fi
mkdir -p "$out" 2>/dev/null || die "cannot make the run folder $out"
out=$(cd "$out" && pwd)
# A run folder given again: the files an earlier match wrote go first, so
# that nothing of it (a page, an export) is taken for this match's.
rm -f "$out"/match.rcg "$out"/match.rcl "$out"/incomplete.rcg "$out"/incomplete.rcl "$out"/server.out \
  "$out"/match.rcg.gz "$out"/match.rcl.gz "$out"/incomplete.rcg.gz "$out"/incomplete.rcl.gz \
  "$out"/server.err "$out"/match_report.html "$out"/summary.txt "$out"/players/*.log \
  "$out"/coach/coach.conf "$out"/coach/coach.out "$out"/coach/coach.err "$out"/coach/report_page.log \
  "$out"/coach/datacomp/coachlog "$out"/coach/datacomp/events.csv "$out"/coach/datacomp/summary.json \
  "$out"/coach/datacomp/world.txt "$out"/coach/datacomp/events.csv.partial \
  "$out"/coach/datacomp/summary.json.partial "$out"/coach/datacomp/match_report.html \
  "$out"/coach/datacomp/match_report.html.partial "$out"/coach/datacomp/our_types.json \
  "$out"/coach/datacomp/our_types.json.partial "$out"/coach/log "$out"/coach/err
rm -rf "$out"/opp_coach
mkdir -p "$out/players" "$out/coach/datacomp"

# ---- Ports.

# Exit status 0 when UDP ports P, P+1 and P+2 can all be bound here.
ports_free() {
  python3 - "$1" <<'EOF'
import socket, sys
p = int(sys.argv[1])
held = []
try:
    for port in (p, p + 1, p + 2):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        held.append(s)
        s.bind(("0.0.0.0", port))
except OSError:
    sys.exit(1)
EOF
}
# Exit status 0 while UDP port P is bound by somebody.
port_taken() {
  python3 - "$1" <<'EOF'
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
try:
    s.bind(("0.0.0.0", int(sys.argv[1])))
except OSError:
    sys.exit(0)
sys.exit(1)
EOF
}
pick_ports() {
  local tries p
  for tries in $(seq 1 60); do
    # Below the ephemeral ports (32768 and up), which any socket may take.
    p=$((20000 + ((RANDOM << 15 | RANDOM) % 4000) * 3))
    if ports_free "$p"; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

# ---- Processes: every one is ours, stopped by its id.

server_pid=
coach_pid=
opp_coach_pid=
player_pids=()
group_pids=()  # start commands, each the leader of its own process group
stop_all() {
  local pid
  [ -n "$coach_pid" ] && kill -TERM "$coach_pid" 2>/dev/null || true
  [ -n "$opp_coach_pid" ] && kill -TERM "$opp_coach_pid" 2>/dev/null || true
  for pid in "${player_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${group_pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null || true
}
interrupted() {
  trap - INT TERM
  echo "real_match: stopped; the run folder is $out" >&2
  stop_all
  sleep 1
  for pid in "${player_pids[@]}" $coach_pid $opp_coach_pid $server_pid; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${group_pids[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  exit 130
}
trap interrupted INT TERM
trap stop_all EXIT

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
# Waits up to $2 seconds for process $1 to end; status 0 when it did.
wait_end() {
  local pid=$1 limit=$2 i
  for ((i = 0; i < limit * 10; ++i)); do
    alive "$pid" || return 0
    sleep 0.1
  done
  ! alive "$pid"
}
# Players of team $1 connected so far, from the server's output.
connected() { grep -c "^A new (v[0-9]*) player ($1 [0-9]*) connected" "$out/server.out" 2>/dev/null || true; }
# Team names in the server's output, in the order they connected.
team_names() { sed -n 's/^A new (v[0-9]*) player (\(.*\) [0-9]*) connected\..*/\1/p' "$out/server.out" | awk '!seen[$0]++'; }

halves=2
half_time=$((cycles / 20))
if [ $((cycles % 20)) -ne 0 ]; then
  halves=1
  half_time=$((cycles / 10))
fi

start_server() {
  local p=$1
  (cd "$out" && exec "$server_bin" \
    server::synch_mode=true server::auto_mode=true \
    server::connect_wait=300 server::kick_off_wait=100 server::game_over_wait=50 \
    server::half_time="$half_time" server::nr_normal_halfs="$halves" server::nr_extra_halfs=0 \
    server::penalty_shoot_outs=false \
    server::game_logging=true server::text_logging=true server::record_messages=true \
    server::game_log_dir="$out" server::text_log_dir="$out" \
    server::game_log_compression=0 server::text_log_compression=0 \
    server::game_log_fixed=true server::text_log_fixed=true \
    server::game_log_fixed_name=match server::text_log_fixed_name=match \
    server::port="$p" server::coach_port=$((p + 1)) server::olcoach_port=$((p + 2)) \
    "${server_extra[@]}" > "$out/server.out" 2> "$out/server.err") &
  server_pid=$!
  # Ready once it holds its player port.
  local i
  for ((i = 0; i < 100; ++i)); do
    alive "$server_pid" || break
    port_taken "$p" && return 0
    sleep 0.1
  done
  alive "$server_pid" && return 0
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  return 1
}

started=$(date +%s.%N)
if [ "$port_arg" = auto ]; then
  port=
  for attempt in 1 2 3 4 5; do
    p=$(pick_ports) || die "found no free port triple"
    if start_server "$p"; then
      port=$p
      break
    fi
    grep -q 'Error initializing sockets' "$out/server.err" || break
  done
else
  port=$port_arg
  if ! ports_free "$port"; then
    holders=$(ss -Hulpn "sport >= :$port and sport <= :$((port + 2))" 2>/dev/null | awk '{ print $4, $NF }' || true)
    die "the ports $port to $((port + 2)) are taken${holders:+ (}${holders//$'\n'/; }${holders:+)}; choose others with --port P or --port auto"
  fi
  start_server "$port" && true
  [ -n "$server_pid" ] || port=
fi
if [ -z "${port:-}" ]; then
  cat "$out/server.err" >&2 || true
  die "the server did not start (see $out/server.err)"
fi
say "real match: $cycles cycles on 127.0.0.1 ports $port-$((port + 2)); run folder $out"

# ---- The teams, then the coach.

our_name=Kolvado
opp_name=Opponent
start_sample_team() {
  local name=$1 i g
  for i in $(seq 1 11); do
    g=
    [ "$i" = 1 ] && g=-g
    (cd "$SAMPLE_PLAYER_DIR" && exec "$SAMPLE_PLAYER" --player-config player.conf --config_dir formations-dt \
      -h 127.0.0.1 -p "$port" -t "$name" $g > "$out/players/$name-$i.log" 2>&1) &
    player_pids+=($!)
    sleep 0.1
  done
}
# Runs a start command in the folder of its first word, in its own process
# group; prints nothing. $2 names its log file; $3, when given, is the
# port in its $SERVER_PORT (else the players'), $4 its $TEAM_NAME.
start_command() {
  local cmd=$1 log=$2 cmd_port=${3:-$port} cmd_team=${4:-} first rest dir=$caller_dir
  # The first word as the shell reads it, and the text after it.
  {
    IFS= read -r -d '' first
    IFS= read -r -d '' rest
  } < <(python3 -c '
import io, shlex, sys
words = shlex.shlex(io.StringIO(sys.argv[1]), posix=True)
words.whitespace_split = True
first = words.get_token() or ""
sys.stdout.write(first + "\0" + words.instream.read() + "\0")' "$cmd") || die "cannot read the command: $cmd"
  if [[ "$first" == */* ]]; then
    dir=$(cd "$caller_dir" && cd "$(dirname "$first")" && pwd) || die "no folder for: $first"
    cmd="$(printf '%q' "$dir/$(basename "$first")") $rest"
  fi
  (cd "$dir" && SERVER_HOST=127.0.0.1 SERVER_PORT=$cmd_port TEAM_NAME=$cmd_team exec setsid bash -c "$cmd" \
    > "$log" 2>&1 < /dev/null) &
  group_pids+=($!)
}
# Starts one team (sample or command) and waits until it is connected;
# its name goes to team_name.
team_name=
start_team() {
  local kind=$1 cmd=$2 name=$3 before i new
  before=$(team_names | wc -l)
  if [ -z "$cmd" ]; then
    start_sample_team "$name"
  else
    start_command "$cmd" "$out/players/$kind-team.log"
    name=
  fi
  for ((i = 0; i < 300; ++i)); do
    alive "$server_pid" || break
    if [ -z "$name" ]; then
      new=$(team_names | sed -n "$((before + 1))p")
      [ -n "$new" ] && name=$new
    fi
    if [ -n "$name" ] && [ "$(connected "$name")" -ge 11 ]; then break; fi
    sleep 0.1
  done
  [ -n "$name" ] || die "no player of the $kind team connected within 30 s (see $out/players/$kind-team.log)"
  team_name=$name
}

if [ "$side" = l ]; then
  start_team our "$team_cmd" "$our_name" && our_name=$team_name
  start_team opponent "$opp_cmd" "$opp_name" && opp_name=$team_name
else
  start_team opponent "$opp_cmd" "$opp_name" && opp_name=$team_name
  start_team our "$team_cmd" "$our_name" && our_name=$team_name
fi

{
  if [ -n "$coach_conf" ]; then
    cat "$coach_conf"
    echo
  else
    echo "# Written by scripts/real_match.sh."
    echo "export_stats on"
  fi
  echo "server 127.0.0.1"
  echo "port $((port + 2))"
  echo "team_name $our_name"
  echo "world_dump on"
  [ -z "$statistics_mode" ] || echo "statistics_mode $statistics_mode"
} > "$out/coach/coach.conf"
(cd "$out/coach" && exec "$coach_bin" > coach.out 2> coach.err < /dev/null) &
coach_pid=$!
say "teams: $our_name (ours, side $side) and $opp_name; the coach started"

# The opponents' coach, when asked for: this project's coach with a
# coach.conf of its own, or a command.
opp_coach_pid=
if [ -n "$opp_coach_conf" ]; then
  mkdir -p "$out/opp_coach/datacomp"
  {
    cat "$opp_coach_conf"
    echo
    echo "server 127.0.0.1"
    echo "port $((port + 2))"
    echo "team_name $opp_name"
  } > "$out/opp_coach/coach.conf"
  (cd "$out/opp_coach" && exec "${opp_coach_bin:-$coach_bin}" > coach.out 2> coach.err < /dev/null) &
  opp_coach_pid=$!
  say "the opponents' coach started (opp_coach/coach.conf)"
elif [ -n "$opp_coach_cmd" ]; then
  mkdir -p "$out/opp_coach"
  start_command "$opp_coach_cmd" "$out/opp_coach/coach.log" $((port + 2)) "$opp_name"
  say "the opponents' coach started by its command (opp_coach/coach.log)"
fi

# ---- The match, with a progress line: the cycle and the score, read from
# the game log as the server writes it. On a terminal one line is updated in
# place; otherwise a plain line comes every 1000 cycles and at each goal.

progress_tty=0
[ -t 1 ] && progress_tty=1
progress_cycle=0
progress_score=
progress_said=
progress_poll() {
  local rcg="$out/match.rcg" l= r= sl= sr= cycle=
  [ -f "$rcg" ] || rcg="$out/incomplete.rcg"
  [ -f "$rcg" ] || return 0
  # The coach's own reading of the log as far as the server has written it
  # (a line still being written is left out): the teams, the score and the
  # last cycle shown.
  read -r l r sl sr cycle _ < <("$coach_bin" --result "$rcg" 2> /dev/null) || true
  [[ "$cycle" =~ ^[0-9]+$ ]] && [ "$cycle" -gt "$progress_cycle" ] && progress_cycle=$cycle
  [ -n "$sl" ] && [ "$sl" != - ] && progress_score="$l $sl : $sr $r"
  return 0
}
progress_show() {
  [ "$quiet" = 1 ] && return 0
  local text="cycle $progress_cycle of $cycles${progress_score:+, $progress_score}"
  if [ "$progress_tty" = 1 ]; then
    printf '\r\033[K%s' "$text"
  elif [ "$progress_cycle" -gt 0 ] && [ "$text" != "$progress_said" ] && { [ $((progress_cycle / 1000)) -ne "${progress_mark:--1}" ] ||
                                           [ "$progress_score" != "${progress_last_score:-}" ]; }; then
    echo "$text"
    progress_mark=$((progress_cycle / 1000))
    progress_last_score=$progress_score
    progress_said=$text
  fi
}
progress_end() { [ "$quiet" = 1 ] || [ "$progress_tty" = 0 ] || printf '\r\033[K'; }
# Waits up to $2 seconds for the server ($1) to end, showing the progress.
wait_match() {
  local pid=$1 limit=$2 i
  for ((i = 0; i < limit * 4; ++i)); do
    alive "$pid" || break
    if [ $((i % 2)) -eq 0 ]; then
      progress_poll
      progress_show
    fi
    sleep 0.25
  done
  progress_poll
  progress_show
  progress_end
  ! alive "$pid"
}

server_status=0
if wait_match "$server_pid" "$timeout"; then
  wait "$server_pid" || server_status=$?
else
  echo "real_match: the match took longer than $timeout s; stopping it" >&2
  kill -TERM "$server_pid" 2>/dev/null || true
  wait_end "$server_pid" 10 || kill -KILL "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_status=124
fi
server_pid=
# The coach ends about a second after the server falls silent.
coach_status=0
if ! wait_end "$coach_pid" 20; then
  echo "real_match: the coach did not end by itself; stopping it" >&2
  kill -TERM "$coach_pid" 2>/dev/null || true
  wait_end "$coach_pid" 5 || kill -KILL "$coach_pid" 2>/dev/null || true
fi
wait "$coach_pid" || coach_status=$?
coach_pid=
# The opponents' coach (this project's) ends as ours does; its status is said.
opp_coach_status=-
if [ -n "$opp_coach_pid" ]; then
  if ! wait_end "$opp_coach_pid" 10; then
    kill -TERM "$opp_coach_pid" 2>/dev/null || true
    wait_end "$opp_coach_pid" 5 || kill -KILL "$opp_coach_pid" 2>/dev/null || true
  fi
  opp_coach_status=0
  wait "$opp_coach_pid" || opp_coach_status=$?
  opp_coach_pid=
fi
for pid in "${player_pids[@]}"; do
  wait_end "$pid" 5 || kill -TERM "$pid" 2>/dev/null || true
done
for pid in "${group_pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
for pid in "${player_pids[@]}"; do
  wait_end "$pid" 5 || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
player_pids=()
group_pids=()
seconds=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')

# The coach writes the match page beside its export; the run folder links it.
if [ -f "$out/coach/datacomp/match_report.html" ]; then
  ln -sfn coach/datacomp/match_report.html "$out/match_report.html"
fi
for log in rcg rcl rcg.gz rcl.gz; do
  [ -f "$out/match.$log" ] || { [ -f "$out/incomplete.$log" ] && mv "$out/incomplete.$log" "$out/match.$log"; } || true
done

# ---- The summary, from the server's own logs and the coach's outputs.

# The teams, the score, the last cycle and whether the match reached its
# end: the coach's own reading of the game log (coach --result).
summary_status=0
result=
for log in "$out/match.rcg" "$out/match.rcg.gz"; do
  if [ -f "$log" ]; then
    result=$("$coach_bin" --result "$log" 2> /dev/null) || true
    break
  fi
done
python3 - "$out" "$cycles" "$side" "$our_name" "$server_status" "$coach_status" "$seconds" "$port" \
  "$opp_coach_status" "$result" > "$out/summary.txt" <<'EOF' || summary_status=$?
import gzip, os, re, sys, zlib

out, cycles, side, ours, server_status, coach_status, seconds, port, opp_coach_status, result = sys.argv[1:]
cycles, server_status, coach_status = int(cycles), int(server_status), int(coach_status)


def lines(name):
    """The lines of a file of the run folder; the server's logs may be
    written compressed (name.gz), and are read up to where they end."""
    path = os.path.join(out, name)
    try:
        if not os.path.exists(path) and name.endswith((".rcg", ".rcl")) and os.path.exists(path + ".gz"):
            with gzip.open(path + ".gz", "rt", encoding="utf-8", errors="replace") as f:
                yield from f
        else:
            with open(path, encoding="utf-8", errors="replace") as f:
                yield from f
    except (OSError, EOFError, zlib.error):
        return


# LEFT RIGHT SCORE_L SCORE_R LAST_CYCLE TIME_OVER, the first four "-"
# without a team line; empty when the game log is missing or unreadable.
words = result.split()
last_show = int(words[4]) if len(words) == 6 else 0
time_over = len(words) == 6 and words[5] == "1"
teams = words[:4] if len(words) == 6 and words[2] != "-" else None
# The advice the server passed on to the players: its messages on our
# coach's board.
delivered = []
board = "(online_coach_%s " % ("left" if side == "l" else "right")
for line in lines("match.rcg"):
    if line.startswith("(msg ") and board in line:
        delivered.append(int(line.split()[1]))

# Every step after the one of the coach's (eye on), the server sent it a
# (think): the steps are those in which some client answered one.
coach = ours + "_Coach: "
said = []
done = 0
eye = None
steps = set()
answered = set()
for line in lines("match.rcl"):
    stamp, _, text = line.rstrip("\n").partition("\t")
    if not text.startswith("Recv "):
        continue
    if eye is not None and stamp != eye and "(done)" in text:
        steps.add(stamp)
    if not text.startswith("Recv " + coach):
        continue
    command = text[len("Recv " + coach):]
    if command.startswith("(done)"):
        done += 1
        answered.add(stamp)
    elif command.startswith("(say "):
        said.append(int(stamp.split(",")[0]))
    elif command.startswith("(eye on)") and eye is None:
        eye = stamp

views = sum(1 for _ in lines("coach/datacomp/world.txt")) if os.path.exists(
    os.path.join(out, "coach/datacomp/world.txt")) else None
errors = [l.strip() for l in lines("coach/coach.err") if "(error" in l]
warnings = [l.strip() for l in lines("coach/coach.err") if "(warning" in l]
missed = sum(1 for l in lines("server.err") if l.startswith("Someone missed a cycle"))
passes = sum(1 for _ in lines("coach/datacomp/coachlog"))
report = any(l.startswith("Logging SBE information") for l in lines("coach/coach.out"))

if teams:
    left, right, score_l, score_r = teams
    score = "%s %s : %s %s" % (left, score_l, score_r, right)
else:
    score = "no score (no team line in the game log)"
reached = last_show >= cycles and time_over
print("match:      %s, %d of %d cycles%s, %s s wall time, ports %s-%d"
      % (score, last_show, cycles, "" if reached else " (did not reach its end)", seconds, port, int(port) + 2))
print("server:     exit status %d, %d cycle%s missed by some client" % (server_status, missed, "" if missed == 1 else "s"))
unanswered = len(steps - answered)
print("coach:      exit status %d, %s views read, %d (think) answered, %d not, pass log %d lines, report %s"
      % (coach_status, "?" if views is None else views, done, unanswered, passes, "printed" if report else "missing"))
if opp_coach_status != "-":
    print("opponents:  their coach's exit status %s (opp_coach/)" % opp_coach_status)
elif os.path.isdir(os.path.join(out, "opp_coach")):
    print("opponents:  their coach started by its command (opp_coach/coach.log)")
print("advice:     %d said, %d delivered to the players" % (len(said), len(delivered)))
print("replies:    %d error, %d warning replies of the server to the coach" % (len(errors), len(warnings)))
for l in (errors + warnings)[:5]:
    print("            " + l)


# The key figures of both teams, as the match page counts them: the pass rows
# of events.csv, the shots, and possession from the cycles with the ball.
def key_figures():
    import csv
    import json
    try:
        with open(os.path.join(out, "coach/datacomp/summary.json"), encoding="utf-8") as f:
            summary = json.load(f)
        with open(os.path.join(out, "coach/datacomp/events.csv"), encoding="utf-8", errors="replace") as f:
            events = list(csv.DictReader(f))
    except (OSError, ValueError):
        return []
    teams = sorted((t for t in summary.get("teams", {}).values() if isinstance(t, dict)),
                   key=lambda t: t.get("side") != "l")
    held = sum((t.get("counters") or {}).get("cycles_have_ball", 0) for t in teams)
    width = max([len(str(t.get("name", ""))) for t in teams] + [1])
    text = []
    for t in teams:
        own = [e for e in events if e.get("Side1") == t.get("side")]
        passes = [e for e in own if e.get("Type") in ("pass", "pass_open")]
        completed = sum(1 for e in passes if e.get("Type") == "pass" and e.get("Success") == "1")
        shots = [e for e in own if (e.get("Type") or "").startswith("shot_")]
        goals = sum(1 for e in shots if e.get("Type") == "shot_goal")
        ball = (t.get("counters") or {}).get("cycles_have_ball", 0)
        text.append("%-*s  passes %d, completed %d (%s), shots %d (%d scored), possession %s" % (
            width, t.get("name", "?"), len(passes), completed,
            "%.0f %%" % (100.0 * completed / len(passes)) if passes else "-", len(shots), goals,
            "%.0f %%" % (100.0 * ball / held) if held else "-"))
    text.append("(%s statistics mode; definitions on the match page)" % summary.get("statistics_mode", "classic"))
    return text


for i, l in enumerate(key_figures()):
    print("%-12s%s" % ("figures:" if i == 0 else "", l))
print("files in %s:" % out)
for name, what in (("match.rcg", "the server's game log"), ("match.rcl", "the server's text log"),
                   ("match.rcg.gz", "the server's game log"), ("match.rcl.gz", "the server's text log"),
                   ("opp_coach/", "the opponents' coach"),
                   ("server.out", "the server's output"), ("server.err", "the server's errors"),
                   ("coach/coach.conf", "the coach's settings"),
                   ("coach/coach.out", "the coach's output, its report at the end"),
                   ("coach/coach.err", "the coach's error lines"), ("coach/datacomp/coachlog", "the pass log"),
                   ("coach/datacomp/events.csv", "the events"), ("coach/datacomp/summary.json", "the counters"),
                   ("coach/datacomp/world.txt", "the world as the coach read each view"),
                   ("coach/datacomp/match_report.html", "the match page"),
                   ("match_report.html", "a link to the match page"), ("players/", "the players' logs"),
                   ("summary.txt", "this summary")):
    if os.path.exists(os.path.join(out, name)):
        print("  %-33s %s" % (name, what))
sys.exit(0 if reached and coach_status == 0 else 1)
EOF
cat "$out/summary.txt"
exit "$summary_status"
