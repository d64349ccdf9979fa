#!/usr/bin/env python3
"""The measurement commands on a short run: the accuracy command plays two
matches and gives every figure for both teams, in the table and the CSV;
the soak command passes a short match.

usage: measure_commands_test.py --tools TOOLS_DIR --build BUILD_DIR --work DIR (accuracy|soak)
"""

import argparse
import csv
import os
import shutil
import subprocess
import sys

FIGURES = ("passes", "completed passes", "passes not completed", "dribbles", "shots: goal", "shots: caught",
           "kickabled", "kickabled with a kick", "cycles with the ball")


def fail(message, output=""):
    print("FAIL: " + message)
    if output:
        print(output[-4000:])
    return 1


def accuracy(args):
    table = os.path.join(args.work, "accuracy.csv")
    run = subprocess.run([sys.executable, os.path.join(args.tools, "accuracy.py"), "--build", args.build,
                          "--matches", "2", "--jobs", "2", "--csv", table, "--work", os.path.join(args.work, "m")],
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        return fail("accuracy.py ended with %d" % run.returncode, run.stdout + run.stderr)
    for heading in ("Our team (Kolvado)", "Their team (Opponent)", "precision", "recall"):
        if heading not in run.stdout:
            return fail("no %r in the output" % heading, run.stdout)
    rows = list(csv.DictReader(open(table, newline="")))
    totals = {(r["team"], r["figure"]): r for r in rows if r["match"] == "all"}
    for team in ("ours", "theirs"):
        for figure in FIGURES:
            row = totals.get((team, figure))
            if row is None or row["coach"] == "" or row["truth"] == "":
                return fail("no %s figure %r in the CSV" % (team, figure))
            if int(row["truth"]) < 0 or int(row["coach"]) < 0:
                return fail("negative figure %r" % (row,))
    # Every match has its own rows too.
    if {r["match"] for r in rows} != {"all", "1", "2"}:
        return fail("rows for matches %s" % sorted({r["match"] for r in rows}))
    for name in ("precision", "recall"):
        value = float(totals[("ours", name)]["coach"])
        if not 0.0 <= value <= 1.0:
            return fail("%s %f" % (name, value))
    # Possession is the figure the coach sees nearly exactly (it takes every
    # player's kickable area as the default type's, the truth each player's
    # own type's, a few per cent apart): a broken join of coach and truth
    # (wrong side, wrong counter) shows here first.
    row = totals[("ours", "cycles with the ball")]
    if abs(int(row["coach"]) - int(row["truth"])) > 0.06 * int(row["truth"]):
        return fail("cycles with the ball: coach %s, truth %s" % (row["coach"], row["truth"]))
    return 0


def soak(args):
    run = subprocess.run([sys.executable, os.path.join(args.tools, "soak.py"), "--build", args.build,
                          "--cycles", "4000", "--work", os.path.join(args.work, "soak")],
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0 or "soak passed" not in run.stdout:
        return fail("soak.py ended with %d" % run.returncode, run.stdout + run.stderr)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tools", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("what", choices=("accuracy", "soak"))
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    return accuracy(args) if args.what == "accuracy" else soak(args)


if __name__ == "__main__":
    sys.exit(main())
