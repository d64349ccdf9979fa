#!/usr/bin/env python3
"""match_figures: the practice server's matches beside real ones.

Plays N fast practice matches (seeds 1..N by default, no coach: a trainer
starts each one) and reads their ground truth: per team and match the
passes and how many reached a teammate, interceptions, dribbles, shots,
goals, possession; per match the touches in play, the referee's words and
the set pieces. Prints each figure's range in real matches of the
simulator's sample team and the practice mean over the seeds.

usage: match_figures.py --server BUILD/tools/practice_server/practice_server
                        [--matches 20] [--first-seed 1] [--jobs 4] [--keep DIR]
"""

import argparse
import concurrent.futures
import csv
import os
import shutil
import socket
import subprocess
import sys
import tempfile

# (label, per "team" or "match", real low, real high), from four 6000-cycle
# matches of the real server between two sample teams.
REAL_RANGES = [
    ("passes", "team", 74, 89),
    ("passes reaching a teammate (%)", "team", 75, 82),
    ("interceptions", "team", 6, 13),
    ("dribbles", "team", 260, 350),
    ("shots", "team", 5, 11),
    ("goals", "team", 1, 8),
    ("goals", "match", 4, 12),
    ("possession (cycles at a player's feet)", "team", 940, 1390),
    ("touches in play", "match", None, None),
    ("referee words", "match", 88, 101),
]


def start_by_trainer(port):
    """Connects as the trainer and sends (start)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(10)
    s.sendto(b"(init (version 8))\0", ("127.0.0.1", port))
    _, where = s.recvfrom(65536)
    s.sendto(b"(start)\0", where)
    return s


def play(server, work, seed):
    os.makedirs(work, exist_ok=True)
    truth = os.path.join(work, "truth.csv")
    proc = subprocess.Popen([server, "--fast", "--seed", str(seed), "--coach-port", "0", "--trainer-port", "0",
                             "--truth", truth, "--players-log", os.path.join(work, "players.log"),
                             "--connect-timeout", "30"], stdout=subprocess.PIPE, text=True, cwd=work)
    first = proc.stdout.readline()
    trainer_port = int(first.split("trainer port ")[1])
    trainer = start_by_trainer(trainer_port)
    proc.stdout.read()
    proc.wait(timeout=300)
    trainer.close()
    if proc.returncode != 0:
        raise RuntimeError("seed %d: practice_server ended with %d" % (seed, proc.returncode))
    return read_figures(truth)


def read_figures(path):
    counters = {"l": {}, "r": {}}
    words = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if row["event"] == "counter" and row["unum"] == "":
                counters[row["side"]][row["detail"]] = int(row["value"])
            elif row["event"] == "play_mode":
                words.append(row["detail"])
    teams = []
    for side in ("l", "r"):
        c = counters[side]
        teams.append({
            "passes": c["passes"],
            "passes reaching a teammate (%)": 100.0 * c["passes_success"] / c["passes"] if c["passes"] else 0.0,
            "interceptions": c["passes_intercepted"],
            "dribbles": c["dribbles"],
            "shots": c["shots"],
            "goals": c["goals"],
            "possession (cycles at a player's feet)": c["cycles_have_ball"],
        })
    match = {
        "goals": counters["l"]["goals"] + counters["r"]["goals"],
        "touches in play": counters["l"].get("touches", 0) + counters["r"].get("touches", 0),
        "referee words": len(words),
    }
    kinds = {}
    for w in words:
        stem = w
        for prefix in ("yellow_card_", "red_card_"):
            if w.startswith(prefix):
                stem = prefix[:-1]
        if w.startswith("goal_") and w[5:6] in ("l", "r") and w[6:7] == "_":
            stem = "goal"
        if stem == w and (w.endswith("_l") or w.endswith("_r")):
            stem = w[:-2]
        kinds[stem] = kinds.get(stem, 0) + 1
    return teams, match, kinds


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True)
    parser.add_argument("--matches", type=int, default=20)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", default=None, help="keep the matches' files in this folder")
    args = parser.parse_args(argv)
    server = os.path.abspath(args.server)
    root = args.keep or tempfile.mkdtemp(prefix="practice-figures-")
    seeds = list(range(args.first_seed, args.first_seed + args.matches))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda s: play(server, os.path.join(root, "seed%d" % s), s), seeds))
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)

    print("Practice matches, seeds %d..%d, against real matches of the simulator (per team or per match)" %
          (seeds[0], seeds[-1]))
    print("  %-40s %-6s %13s %14s %9s" % ("figure", "per", "real range", "practice mean", "in range"))
    all_in = True
    for label, per, low, high in REAL_RANGES:
        if per == "team":
            values = [t[label] for teams, _, _ in results for t in teams]
        else:
            values = [m[label] for _, m, _ in results]
        mean = sum(values) / len(values)
        ok = low is None or low <= mean <= high
        all_in = all_in and ok
        real = "about 1400" if low is None else "%d to %d" % (low, high)
        print("  %-40s %-6s %13s %14.1f %9s" % (label, per, real, mean, "-" if low is None else ("yes" if ok else "NO")))
    kinds = {}
    for _, _, k in results:
        for name, n in k.items():
            kinds[name] = kinds.get(name, 0) + n
    print("  referee words per match: " + ", ".join(
        "%s %.1f" % (name, n / len(results)) for name, n in sorted(kinds.items(), key=lambda kv: -kv[1])))
    low_goals = [s for s, (_, m, _) in zip(seeds, results) if m["goals"] == 0]
    if low_goals:
        print("  matches without a goal: seeds " + " ".join(map(str, low_goals)))
    return 0 if all_in else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
