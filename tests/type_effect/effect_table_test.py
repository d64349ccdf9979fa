#!/usr/bin/env python3
"""The experiment table: Student's quantiles, Welch's interval, the counts of
wins, draws and losses, and matches that did not reach their end left out;
arms paired on the seed, opponents and lengths never pooled, results files
of older runs and damaged ones; the script's lock and report."""
import argparse
import fcntl
import io
import math
import os
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
args, rest = parser.parse_known_args()

sys.path.insert(0, os.path.join(args.root, "tools", "type_effect"))
import effect_table  # noqa: E402

HEADER = "arm,match,side,our_goals,their_goals,reached,missed_cycles,seconds,folder\n"
NEW_HEADER = ",".join(effect_table.COLUMNS) + "\n"
TABLE = os.path.join(args.root, "tools", "type_effect", "effect_table.py")
SCRIPT = os.path.join(args.root, "scripts", "type_effect.sh")


def run_table(text, *options):
    """effect_table.py on a file holding text: (status, stdout, stderr)."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "results.csv")
        with open(path, "wb") as f:
            f.write(text.encode("utf-8") if isinstance(text, str) else text)
        done = subprocess.run([sys.executable, TABLE] + list(options) + [path], capture_output=True, text=True,
                              timeout=60)
        return done.returncode, done.stdout, done.stderr


class Quantiles(unittest.TestCase):
    def test_against_the_tables(self):
        # Student's t, 97.5 %, from the printed tables.
        for df, t in ((1, 12.706), (2, 4.303), (3, 3.182), (5, 2.571), (10, 2.228), (30, 2.042), (100, 1.984),
                      (1000, 1.962)):
            self.assertAlmostEqual(effect_table.t_975(df), t, delta=0.004 * t, msg=df)


class Welch(unittest.TestCase):
    def test_interval_of_a_difference(self):
        a = [3, 1, 4, 1, 5, 9, 2, 6]
        b = [2, 7, 1, 8, 2, 8]
        d, lo, hi = effect_table.effect(a, b)
        # By hand: means 3.875 and 4.667, variances 7.554 and 11.067,
        # se 1.6700, Welch's df 9.63, t 2.240 (between the tables' 2.262
        # at 9 and 2.228 at 10).
        self.assertAlmostEqual(d, 3.875 - 14 / 3, places=6)
        self.assertAlmostEqual(hi - d, 2.240 * 1.6700, delta=0.01)
        self.assertAlmostEqual(d - lo, hi - d, places=9)

    def test_equal_arms_without_spread(self):
        self.assertEqual(effect_table.effect([1, 1, 1], [1, 1]), (0, 0, 0))


class Table(unittest.TestCase):
    def table(self, rows, only=None):
        with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
            f.write(HEADER + "".join(rows))
            path = f.name
        try:
            out = io.StringIO()
            with redirect_stdout(out):
                effect_table.main(path, only)
            return out.getvalue()
        finally:
            os.unlink(path)

    def test_counts_and_left_out(self):
        text = self.table(["off,0,l,1,2,1,0,30,m\n", "off,1,r,2,2,1,0,30,m\n", "off,2,l,0,1,1,0,30,m\n",
                           "on,0,l,3,1,1,0,30,m\n", "on,1,r,2,0,1,0,30,m\n", "on,2,l,4,1,0,0,30,m\n",
                           "on,3,r,1,1,1,0,30,m\n"])
        lines = text.splitlines()
        off = next(l for l in lines if l.startswith("off "))
        on = next(l for l in lines if l.startswith("on "))
        self.assertIn("0/1/2", off)
        self.assertIn("-0.67", off)
        self.assertIn("2/1/0", on)  # the match not played to its end is not counted
        self.assertIn("(1 left out: not to the end)", on)
        self.assertIn("effect against off", text)
        self.assertIn("on            +2.00", text)

    def test_only_the_arms_asked_for_in_their_order(self):
        rows = ["a,0,l,1,0,1,0,1,m\n", "a,1,r,0,0,1,0,1,m\n", "b,0,l,0,1,1,0,1,m\n", "b,1,r,0,0,1,0,1,m\n",
                "c,0,l,2,0,1,0,1,m\n", "c,1,r,2,1,1,0,1,m\n"]
        text = self.table(rows, ["c", "a"])
        arms = [l.split()[0] for l in text.splitlines()[1:3]]
        self.assertEqual(arms, ["c", "a"])
        self.assertNotIn("\nb ", text)
        self.assertIn("effect against c", text)

    def test_nothing_played(self):
        self.assertIn("no match played yet", self.table([]))


def row(arm, match, ours, theirs, opponent="none", seed=None, cycles=6000, reached=1):
    seed = 1000 + match if seed is None else seed
    return "%s,%d,%s,%d,%d,%d,0,30,m,%s,%s,%s\n" % (arm, match, "lr"[match % 2], ours, theirs, reached, opponent, seed,
                                                  cycles)


class Paired(unittest.TestCase):
    def test_paired_differences_on_the_common_seeds(self):
        # Goal differences: a 1, 0, 2, -1, 3 (seed 1004 not reached); b 0, 0, 1, 0, then 2 on seed 1009
        # that a never played. Pairs on 1000 to 1003: differences 1, 0, 1, -1, mean 0.25, sd 0.9574,
        # half width 3.182 * 0.9574 / 2 = 1.523.
        rows = [row("a", 0, 1, 0), row("a", 1, 0, 0), row("a", 2, 2, 0), row("a", 3, 0, 1),
                row("a", 4, 3, 0, reached=0),
                row("b", 0, 0, 0), row("b", 1, 0, 0), row("b", 2, 1, 0), row("b", 3, 0, 0), row("b", 4, 1, 1),
                row("b", 9, 2, 0)]
        status, out, err = run_table(NEW_HEADER + "".join(rows))
        self.assertEqual(status, 0, err)
        line = next(l for l in out.splitlines() if l.startswith("  b "))
        self.assertIn("-0.25 (-1.77 to +1.27), 4 pairs (paired on the seed): not told apart", line)

    def test_a_clear_paired_effect_and_one_pair(self):
        rows = [row("a", i, 0, 1) for i in range(6)] + [row("b", i, 2 + i % 2, 1) for i in range(6)]
        out = run_table(NEW_HEADER + "".join(rows))[1]
        self.assertIn("6 pairs (paired on the seed): better", out)
        out = run_table(NEW_HEADER + row("a", 0, 0, 1) + row("b", 0, 2, 1))[1]
        self.assertIn("+2.00 (n too small), 1 pair", out)
        self.assertNotIn("nan", out)

    def test_one_match_says_n_too_small(self):
        for text in (HEADER + "off,0,l,1,2,1,0,30,m\n" + "on,0,l,3,1,1,0,30,m\n",
                     NEW_HEADER + row("off", 0, 1, 2, seed="") + row("on", 0, 3, 1, seed="")):
            status, out, err = run_table(text)
            self.assertEqual(status, 0, err)
            self.assertNotIn("nan", out)
            self.assertIn("(n too small)", next(l for l in out.splitlines() if l.startswith("off ")))
            self.assertIn("n too small", next(l for l in out.splitlines() if l.startswith("  on")))

    def test_opponents_and_lengths_never_pooled(self):
        rows = [row("a", 0, 1, 0), row("a", 1, 1, 0), row("a", 0, 5, 0, opponent="coached"),
                row("a", 0, 0, 3, cycles=600), row("b", 0, 0, 0, opponent="coached")]
        out = run_table(NEW_HEADER + "".join(rows))[1]
        heads = [l for l in out.splitlines() if l.startswith("against ")]
        self.assertEqual(heads, ["against none (no coach), matches of 600 cycles:",
                                 "against none (no coach), matches of 6000 cycles:",
                                 "against coached (their coach.conf: opponents/coached.conf), matches of 6000 cycles:"])
        arm_a = [l for l in out.splitlines() if l.startswith("a ")]
        self.assertEqual([l.split()[1:3] for l in arm_a], [["1", "-3.00"], ["2", "+1.00"], ["1", "+5.00"]])


class Files(unittest.TestCase):
    def test_an_older_file_reads_as_uncoached_unseeded_6000_cycles(self):
        rows = ["off,0,l,1,2,1,0,30,m\n", "off,1,r,0,0,1,0,30,m\n", "on,0,l,2,0,1,,30,m\n", "on,1,r,2,1,1,0,30,m\n"]
        old = run_table(HEADER + "".join(rows))
        self.assertEqual(old[0], 0, old[2])
        self.assertFalse([l for l in old[1].splitlines() if l.startswith("against ")])  # one group: none, 6000
        self.assertIn("Welch, unpaired", old[1])
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "results.csv")
            with open(path, "w") as f:
                f.write(HEADER + "".join(rows))
            done = subprocess.run([sys.executable, TABLE, "--upgrade", path], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(path) as f:
                upgraded = f.read()
            self.assertEqual(upgraded.splitlines()[0] + "\n", NEW_HEADER)
            self.assertEqual(upgraded.splitlines()[3], "on,0,l,2,0,1,0,30,m,none,,6000")
            self.assertEqual(subprocess.run([sys.executable, TABLE, path], capture_output=True,
                                            text=True).stdout, old[1])

    def test_damaged_files_said_never_a_traceback(self):
        cases = (
            (b"", 0, "no match played yet", ""),
            (b"\x00\xff garbage\nmore\n", 2, "", "no results file"),
            (b"arm,match\nx,1\n", 2, "", "lacks the columns side, our_goals"),
            ((HEADER + "off,0,l,1,2,1,0,30,m\noff,1,r,x,2,1,0,30,m\noff,2,l,1\n").encode(), 0,
             "2 damaged rows", "line 3 is damaged"),
            ((NEW_HEADER + row("a", 0, 1, 0)).encode() + b"a,1,r,1,0,1,0,30,m,none,1001,\x00\n", 0, "", ""),
        )
        for text, status, out_has, err_has in cases:
            got, out, err = run_table(text)
            self.assertEqual(got, status, (text, out, err))
            self.assertNotIn("Traceback", err, text)
            self.assertIn(out_has, out, text)
            self.assertIn(err_has, err, text)
            if got == 0:
                self.assertEqual(run_table(text, "--check")[0], 0)
            else:
                self.assertEqual(run_table(text, "--check")[0], 2)


class Script(unittest.TestCase):
    """What type_effect.sh refuses before it plays anything."""

    def run_script(self, *options):
        return subprocess.run(["bash", SCRIPT] + list(options), capture_output=True, text=True, timeout=60)

    def test_report_makes_no_folder(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "nothing", "here")
            done = self.run_script("--report", "--out", out)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("no match played yet", done.stdout)
            self.assertFalse(os.path.exists(os.path.join(d, "nothing")))

    def test_a_second_run_on_one_folder_is_refused(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, ".lock"), "a") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                done = self.run_script("1", "--out", d, "--cycles", "300")
            self.assertEqual(done.returncode, 2)
            self.assertIn("another run is playing into", done.stderr)
            self.assertEqual(os.listdir(os.path.join(d, "matches")), [])

    def test_a_damaged_results_file_is_refused_before_any_match(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "results.csv"), "w") as f:
                f.write("this is not it\n1,2\n")
            done = self.run_script("1", "--out", d, "--cycles", "300")
            self.assertEqual(done.returncode, 2)
            self.assertIn("no results file", done.stderr)
            self.assertNotIn("Traceback", done.stderr)
            self.assertEqual(os.listdir(os.path.join(d, "matches")), [])
            with open(os.path.join(d, "results.csv")) as f:
                self.assertEqual(f.read(), "this is not it\n1,2\n")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + rest)
