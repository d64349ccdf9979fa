#!/usr/bin/env python3
"""The table of a player-type experiment: reads the results.csv that
scripts/type_effect.sh writes and prints, per arm, the mean goal difference
with its 95 % confidence interval, wins, draws and losses, and each arm's
effect against the first arm (and against "naive" when it is there).
Given a list of arms, only those, in that order.

Only matches that reached their end count; the others are said as left out.
"""
import csv
import math
import sys


def t_975(df):
    """The 97.5 % quantile of Student's t with df degrees of freedom
    (Cornish-Fisher expansion around the normal's; within 0.3 % from 3 on)."""
    z = 1.959963984540054
    if df <= 0:
        return float("nan")
    if df == 1:
        return 12.706
    if df == 2:
        return 4.303
    g1 = (z ** 3 + z) / 4
    g2 = (5 * z ** 5 + 16 * z ** 3 + 3 * z) / 96
    g3 = (3 * z ** 7 + 19 * z ** 5 + 17 * z ** 3 - 15 * z) / 384
    g4 = (79 * z ** 9 + 776 * z ** 7 + 1482 * z ** 5 - 1920 * z ** 3 - 945 * z) / 92160
    return z + g1 / df + g2 / df ** 2 + g3 / df ** 3 + g4 / df ** 4


def mean_var(values):
    n = len(values)
    mean = sum(values) / n
    var = sum((v - mean) ** 2 for v in values) / (n - 1) if n > 1 else float("nan")
    return mean, var


def effect(a, b):
    """Mean of a minus mean of b, with Welch's 95 % interval."""
    ma, va = mean_var(a)
    mb, vb = mean_var(b)
    na, nb = len(a), len(b)
    if na < 2 or nb < 2:
        return ma - mb, float("nan"), float("nan")
    se2 = va / na + vb / nb
    if se2 == 0:
        return ma - mb, ma - mb, ma - mb
    df = se2 ** 2 / ((va / na) ** 2 / (na - 1) + (vb / nb) ** 2 / (nb - 1))
    half = t_975(df) * math.sqrt(se2)
    return ma - mb, ma - mb - half, ma - mb + half


def main(path, only=None):
    arms = {}
    order = []
    left_out = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            arm = row["arm"]
            if only and arm not in only:
                continue
            if arm not in arms:
                arms[arm] = []
                order.append(arm)
                left_out[arm] = 0
            if row["reached"] != "1":
                left_out[arm] += 1
                continue
            arms[arm].append((int(row["our_goals"]), int(row["their_goals"]), int(row["missed_cycles"] or 0)))
    if only:
        order = [arm for arm in only if arm in arms]
    if not order:
        print("no match played yet (%s)" % path)
        return 0
    print("%-12s %5s %22s %12s %10s %8s" % ("arm", "n", "goal diff (95 % CI)", "W/D/L", "for:against", "missed"))
    for arm in order:
        games = arms[arm]
        n = len(games)
        if n == 0:
            print("%-12s %5d %22s" % (arm, 0, "-"))
            continue
        gd = [o - t for o, t, _ in games]
        mean, var = mean_var(gd)
        half = t_975(n - 1) * math.sqrt(var / n) if n > 1 else float("nan")
        wins = sum(1 for d in gd if d > 0)
        draws = sum(1 for d in gd if d == 0)
        losses = n - wins - draws
        gf = sum(o for o, _, _ in games) / n
        ga = sum(t for _, t, _ in games) / n
        missed = sum(m for _, _, m in games)
        extra = " (%d left out: not to the end)" % left_out[arm] if left_out[arm] else ""
        print("%-12s %5d %+8.2f (%+.2f to %+.2f) %4d/%d/%-4d %5.2f:%-4.2f %8d%s"
              % (arm, n, mean, mean - half, mean + half, wins, draws, losses, gf, ga, missed, extra))
    refs = [order[0]] + (["naive"] if "naive" in arms and order[0] != "naive" else [])
    for ref in refs:
        base = [o - t for o, t, _ in arms[ref]]
        if len(base) < 2:
            continue
        print("effect against %s (difference of the mean goal differences, Welch's 95 %% CI):" % ref)
        for arm in order:
            if arm == ref:
                continue
            gd = [o - t for o, t, _ in arms[arm]]
            if len(gd) < 2:
                continue
            d, lo, hi = effect(gd, base)
            verdict = "better" if lo > 0 else ("worse" if hi < 0 else "not told apart")
            print("  %-12s %+6.2f (%+.2f to %+.2f), %d against %d matches: %s"
                  % (arm, d, lo, hi, len(gd), len(base), verdict))
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print("usage: effect_table.py results.csv [ARM,ARM,...]", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2].split(",") if len(sys.argv) == 3 else None))
