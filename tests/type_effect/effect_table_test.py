#!/usr/bin/env python3
"""The experiment table: Student's quantiles, Welch's interval, the counts of
wins, draws and losses, and matches that did not reach their end left out."""
import argparse
import io
import math
import os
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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + rest)
