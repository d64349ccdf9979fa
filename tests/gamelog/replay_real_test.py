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

usage: replay_real_test.py --build BUILD_DIR --tools TOOLS_DIR --work DIR
"""

import argparse
import csv
import json
import os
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
    return [(k, teams[k].get("side"), teams[k].get("counters"), teams[k].get("players")) for k in sorted(teams)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cycles", type=int, default=600)
    args = parser.parse_args()
    sys.path.insert(0, args.tools)
    import real_match

    try:
        real_match.peers()
    except real_match.Peers_Missing as missing:
        print("skipped: %s" % missing)
        return 77
    run = real_match.play(args.build, args.work, cycles=args.cycles)
    if run.coach_status != 0 or not os.path.exists(run.rcg):
        print("the real match failed: coach status %s, server status %s" % (run.coach_status, run.server_status))
        return 1
    out = os.path.join(args.work, "offline")
    coach = os.path.join(os.path.abspath(args.build), "src", "core", "coach")
    done = subprocess.run([coach, "--log", run.rcg, "--team", "Home", "-o", out, "--no-page"],
                          cwd=run.coach_dir, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        print("coach --log failed (%d): %s" % (done.returncode, done.stderr))
        return 1
    result = os.path.join(out, "match")
    live = run.coach_dir
    problems = []
    if report_block(os.path.join(live, "coach.out")) != report_block(os.path.join(result, "report.txt")):
        problems.append("the reports differ:\n%s\n%s" % ("\n".join(report_block(os.path.join(live, "coach.out")) or []),
                                                         "\n".join(report_block(os.path.join(result, "report.txt")) or [])))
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
