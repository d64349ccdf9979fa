#!/usr/bin/env bash
# A test team for scripts/real_match.sh --opp-cmd: eleven sample players named
# $TEAM (default Random) and random_types_coach.py as their online coach, who
# gives them distinct random types before the first kick-off.
#   random_types_team.sh [SEED [COACH_OUT [COACH_OPTION...]]]
# Needs $SERVER_HOST, $SERVER_PORT (set by real_match.sh), $SAMPLE_PLAYER and
# $SAMPLE_PLAYER_DIR.
set -u
here=$(cd "$(dirname "$0")" && pwd)
seed=${1:-}
out=${2:-}
shift 2 2>/dev/null || shift $#
team=${TEAM:-Random}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' EXIT TERM INT
# The coach waits for the team's first player and then for all eleven.
python3 "$here/random_types_coach.py" --host "$SERVER_HOST" --port $((SERVER_PORT + 2)) --team "$team" \
  ${seed:+--seed "$seed"} ${out:+--out "$out"} "$@" &
pids+=($!)
for i in $(seq 1 11); do
  g=
  [ "$i" = 1 ] && g=-g
  log=/dev/null
  [ -n "$out" ] && log=$out.player-$i.log
  (cd "$SAMPLE_PLAYER_DIR" && exec "$SAMPLE_PLAYER" --player-config player.conf --config_dir formations-dt \
    -h "$SERVER_HOST" -p "$SERVER_PORT" -t "$team" $g > "$log" 2>&1) &
  pids+=($!)
  [ "$i" = 1 ] && sleep 0.3
  sleep 0.1
done
wait
