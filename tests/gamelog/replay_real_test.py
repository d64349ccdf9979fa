#!/usr/bin/env python3
"""A real match with the live coach, then its game log replayed offline:
coach --log must write what the live coach wrote in that match. Exit 77
(skipped) when the real server and the sample players are not built.

The game log keeps positions and velocities with 4 decimals where the live
views have 6 significant digits. That rounding may move a coordinate of
events.csv (printed with 2 decimals) by 0.01, and, where a distance or a
velocity change lies within 1e-4 of a threshold, turn a kickable or kick
test; the pass log, the report's counters and the event rows must still be
the same, coordinates within 0.01.

The match is played by scripts/real_match.sh, with the test peers found as
the other real-server tests find them.

usage: replay_real_test.py --root SOURCE_DIR --build BUILD_DIR --work DIR
"""

import argparse
import csv
import json
import os
import shutil
import subprocess
import sys


def report_block(path):
    lines = open(path).read().splitlines()
    if "Logging SBE information..." not in lines:
        return None
    start = lines.index("Logging SBE information...")
    return lines[start:start + 28]


def rows(path):
    with open(path, newline="") as f:
        return list(csv.reader(f))


def same_events(live, offline, problems):
    if len(live) != len(offline):
        problems.append("events.csv: %d rows live, %d offline" % (len(live), len(offline)))
        return
    header = live[0]
    for a, b in zip(live[1:], offline[1:]):
        for name, x, y in zip(header, a, b):
            if x == y:
                continue
            if name in ("X1", "Y1", "X2", "Y2") and x and y and abs(float(x) - float(y)) <= 0.0100001:
                continue
            problems.append("events.csv: %s differs: live %s, offline %s" % (name, a, b))
            break


def counters(path):
    summary = json.load(open(path))
    teams = summary.get("teams", {})
    # A replay adds the game log's own counts to each player: the statistics'
    # keys are the ones both runs have.
    keys = ("unum", "sent_passes", "success_passes", "received_passes", "shoots", "dribbles")
    return [(k, teams[k].get("side"), teams[k].get("counters"),
             [{key: p.get(key) for key in keys} for p in teams[k].get("players", [])]) for k in sorted(teams)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cycles", type=int, default=600)
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.root, "tests", "real"))
    import real_match_test as real

    try:
        env_file, reason = real.peers_env(args.root)
    except RuntimeError as e:
        print(e)
        return 1
    if env_file is None:
        print("skipped: %s" % reason)
        return 77
    env = dict(os.environ, PEERS_ENV=env_file)
    for name in ("RCSSSERVER", "SAMPLE_PLAYER", "SAMPLE_PLAYER_DIR"):
        env.pop(name, None)
    os.makedirs(args.work, exist_ok=True)
    # The classic estimator, whose figures the replay must give exactly.
    status, run, output = real.play(args, env, "match", "--cycles", str(args.cycles), "--statistics-mode", "classic")
    rcg = os.path.join(run, "match.rcg")
    live = os.path.join(run, "coach")
    if status != 0 or not os.path.exists(rcg):
        print("the real match failed (status %d):\n%s" % (status, output[-3000:]))
        return 1
    team = None
    for line in open(os.path.join(live, "coach.conf")):
        if line.startswith("team_name"):
            team = line.split()[1]
    out = os.path.join(args.work, "offline")
    shutil.rmtree(out, ignore_errors=True)
    coach = os.path.join(os.path.abspath(args.build), "src", "core", "coach")
    # The live coach ran the classic estimator, which a game log gets only
    # when asked for.
    done = subprocess.run([coach, "--log", rcg, "--team", team, "-o", out, "--no-page", "--statistics-mode", "classic"],
                          cwd=live, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        print("coach --log failed (%d): %s" % (done.returncode, done.stderr))
        return 1
    result = os.path.join(out, "match")
    problems = []
    live_report = report_block(os.path.join(live, "coach.out"))
    offline_report = report_block(os.path.join(result, "report.txt"))
    if live_report is None or live_report != offline_report:
        problems.append("the reports differ:\n%s\n%s" % ("\n".join(live_report or []), "\n".join(offline_report or [])))
    if open(os.path.join(live, "datacomp", "coachlog")).read() != open(os.path.join(result, "coachlog")).read():
        problems.append("the pass logs differ")
    same_events(rows(os.path.join(live, "datacomp", "events.csv")), rows(os.path.join(result, "events.csv")), problems)
    if counters(os.path.join(live, "datacomp", "summary.json")) != counters(os.path.join(result, "summary.json")):
        problems.append("the counters of summary.json differ")
    for p in problems:
        print(p)
    print("live and offline: %s" % ("the same" if not problems else "%d differences" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
