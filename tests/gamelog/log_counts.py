#!/usr/bin/env python3
"""Counts of a game log read on their own, from the referee's play modes and
the players' state flags and command counters of each show, to set against
the counts coach --log writes (team_matches.csv).

  log_counts.py MATCH.rcg          prints one line per team: NAME count=value ...
  log_counts.py MATCH.rcg OUT_DIR  compares with OUT_DIR/team_matches.csv; status 1 on a difference
"""
import csv
import gzip
import math
import re
import sys

MODES = [("corner_kick_", "corners"), ("free_kick_", "free_kicks"), ("indirect_free_kick_", "indirect_free_kicks"),
         ("kick_in_", "kick_ins"), ("goal_kick_", "goal_kicks"), ("offside_", "offsides"), ("foul_charge_", "fouls"),
         ("penalty_kick_", "penalties"), ("penalty_setup_", "penalties")]
NAMES = ["tackles", "tackles_won", "tackles_lost", "fouls", "yellow_cards", "red_cards", "offsides", "corners",
         "free_kicks", "indirect_free_kicks", "kick_ins", "goal_kicks", "penalties", "penalty_area_entries",
         "possession_own_third", "possession_middle_third", "possession_final_third"]
PLAYER = re.compile(r"\(\((l|r) (\d+)\) (\d+) (0x[0-9a-f]+) (\S+) (\S+) [^()]*(?:\([^()]*\) *)*?\(c ([\d ]+)\)\)")


def param(line, name):
    m = re.search(r"\(%s ([^)]+)\)" % name, line)
    return float(m.group(1)) if m else None


def count(path):
    counts = [{n: 0 for n in NAMES} for _ in range(2)]
    names = ["", ""]
    ball_size, size, margin = 0.085, 0.3, 0.7
    areas = {}
    mode = "before_kick_off"
    prev = None  # the previous show's players: (state, counters)
    open_tackles = [[0] * 12 for _ in range(2)]
    prev_cycle, entry_side = None, -1
    opener = gzip.open if path.endswith(".gz") else open
    for line in opener(path, "rt", errors="replace"):
        if line.startswith("(server_param"):
            ball_size, size, margin = param(line, "ball_size"), param(line, "player_size"), param(line, "kickable_margin")
        elif line.startswith("(player_type"):
            areas[int(param(line, "id"))] = param(line, "player_size") + param(line, "kickable_margin") + ball_size
        elif line.startswith("(team "):
            names = line.split()[2:4]
        elif line.startswith("(playmode "):
            new = line.split()[2].rstrip(")")
            if new != mode and new[-1] in "lr":
                for prefix, what in MODES:
                    if new == prefix + new[-1]:
                        counts[0 if new[-1] == "l" else 1][what] += 1
            mode = new
        elif line.startswith("(show "):
            cycle = int(line.split()[1])
            b = re.search(r"\(\(b\) (\S+) (\S+) ", line)
            bx, by = float(b.group(1)), float(b.group(2))
            players = {}
            for m in PLAYER.finditer(line):
                side = 0 if m.group(1) == "l" else 1
                players[(side, int(m.group(2)))] = (int(m.group(3)), int(m.group(4), 16), float(m.group(5)),
                                                    float(m.group(6)), [int(c) for c in m.group(7).split()])
            touch_sides = set()
            new_tackles = []
            for (side, unum), (ptype, state, x, y, c) in players.items():
                before = prev.get((side, unum)) if prev is not None else None
                old_state = before[1] if before else 0
                if state & 0x40000 and not old_state & 0x40000:
                    counts[side]["yellow_cards"] += 1
                if state & 0x80000 and not old_state & 0x80000:
                    counts[side]["red_cards"] += 1
                if before is None or prev_cycle is None:
                    continue
                oc = before[4]
                if c[8] > oc[8]:
                    counts[side]["tackles"] += c[8] - oc[8]
                    new_tackles.append((side, unum, c[8] - oc[8]))
                if c[0] > oc[0] or (c[8] > oc[8] and state & 0x1000 and not state & 0x2000) or \
                        (c[3] > oc[3] and state & 0x10 and not state & 0x20):
                    touch_sides.add(side)
            if len(touch_sides) == 1:
                won = touch_sides.pop()
                for side in range(2):
                    for u in range(12):
                        counts[side]["tackles_won" if side == won else "tackles_lost"] += open_tackles[side][u]
                        open_tackles[side][u] = 0
            for side, unum, n in new_tackles:
                open_tackles[side][unum] += n
            if cycle != prev_cycle:
                lowest = [0, 0]
                for side in range(2):
                    for unum in range(1, 12):
                        p = players.get((side, unum))
                        if lowest[side] or p is None or p[1] == 0:
                            continue
                        if math.sqrt((p[2] - bx) ** 2 + (p[3] - by) ** 2) <= areas.get(p[0], size + margin + ball_size):
                            lowest[side] = unum
                handler = -1 if lowest[0] and lowest[1] else (0 if lowest[0] else 1 if lowest[1] else -2)
                if handler >= 0:
                    d = 1.0 if handler == 0 else -1.0
                    goalie = players[(handler, lowest[handler])][1] & 0x8
                    if not goalie and mode == "play_on":
                        x = bx * d
                        counts[handler]["possession_own_third" if x < -17.5 else "possession_final_third"
                                        if x > 17.5 else "possession_middle_third"] += 1
                    in_area = handler if bx * d >= 36.0 and abs(by) <= 20.16 else -1
                else:
                    in_area = -1
                if in_area >= 0 and entry_side != in_area:
                    counts[in_area]["penalty_area_entries"] += 1
                entry_side = in_area
            prev, prev_cycle = players, cycle
    for side in range(2):
        counts[side]["tackles_lost"] += sum(open_tackles[side])
    return names, counts


def main():
    names, counts = count(sys.argv[1])
    if len(sys.argv) < 3:
        for side in range(2):
            print(names[side], " ".join("%s=%d" % (n, counts[side][n]) for n in NAMES))
        return 0
    rows = [r for r in csv.DictReader(open(sys.argv[2] + "/team_matches.csv"))]
    differences = 0
    for side in range(2):
        row = [r for r in rows if r["side"] == "lr"[side]][0]
        for n in NAMES:
            if int(row[n]) != counts[side][n]:
                print("%s %s: coach %s, independent %d" % (names[side], n, row[n], counts[side][n]))
                differences += 1
    print("%d counts compared, %d differences" % (2 * len(NAMES), differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
