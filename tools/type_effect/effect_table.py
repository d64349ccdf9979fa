#!/usr/bin/env python3
"""The table of a player-type experiment: reads the results.csv that
scripts/type_effect.sh writes and prints, by opponent (and match length), per
arm the mean goal difference with its 95 % confidence interval, wins, draws
and losses, and each arm's effect against the first arm (and against "naive"
when it is there): paired on the server's seed where both arms played it
(the mean of the paired differences with Student's 95 % interval), else
Welch's interval of the two means. Given a list of arms, only those, in that
order.

Only matches that reached their end count; the others are said as left out.
A results.csv of an older run, without the columns opponent, seed and
cycles, is read as matches against the uncoached opponent ("none") with no
seed, of 6000 cycles. A file that is no results file is refused with a
message (status 2); damaged rows are said and left out.
"""
import csv
import math
import os
import sys

COLUMNS = ("arm", "match", "side", "our_goals", "their_goals", "reached", "missed_cycles", "seconds", "folder",
           "opponent", "seed", "cycles")
REQUIRED = ("arm", "match", "side", "our_goals", "their_goals", "reached")
DEFAULTS = {"opponent": "none", "seed": "", "cycles": "6000", "missed_cycles": "0"}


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


class Damaged(Exception):
    pass


def read_results(path):
    """The rows of results.csv as dicts with every column (the defaults for an
    older file's missing ones), and the count of damaged rows. None when there
    is no file or it is empty; Damaged when it is no results file."""
    try:
        f = open(path, newline="", encoding="utf-8", errors="replace")
    except FileNotFoundError:
        return None, 0
    except OSError as e:
        raise Damaged("cannot read %s: %s" % (path, e.strerror))
    with f:
        reader = csv.reader(f)
        try:
            header = next(reader, None)
            if header is None:
                return None, 0
            missing = [c for c in REQUIRED if c not in header]
            if missing:
                raise Damaged("%s is no results file of an experiment: its first line lacks the column%s %s"
                              % (path, "" if len(missing) == 1 else "s", ", ".join(missing)))
            rows, damaged = [], 0
            for fields in reader:
                if not fields:
                    continue
                row = dict(DEFAULTS)
                row.update({k: v for k, v in zip(header, fields) if v != "" or k not in DEFAULTS})
                try:
                    if len(fields) != len(header):
                        raise ValueError("%d fields, not %d" % (len(fields), len(header)))
                    row["our_goals"], row["their_goals"] = int(row["our_goals"]), int(row["their_goals"])
                    row["missed_cycles"] = int(row["missed_cycles"] or 0)
                    row["cycles"] = int(row["cycles"])
                    int(row["match"])
                    if row["seed"]:
                        int(row["seed"])
                    if not row["arm"]:
                        raise ValueError("no arm")
                except ValueError as e:
                    damaged += 1
                    print("effect_table: %s line %d is damaged (%s), left out" % (path, reader.line_num, e),
                          file=sys.stderr)
                    continue
                rows.append(row)
        except csv.Error as e:
            raise Damaged("%s is damaged at line %d: %s" % (path, reader.line_num, e))
    return rows, damaged


def interval(values):
    """Mean, and the ends of Student's 95 % interval (None for fewer than 2)."""
    n = len(values)
    mean, var = mean_var(values)
    if n < 2:
        return mean, None, None
    half = t_975(n - 1) * math.sqrt(var / n)
    return mean, mean - half, mean + half


def verdict(lo, hi):
    return "better" if lo > 0 else ("worse" if hi < 0 else "not told apart")


def print_group(games, order, left_out):
    """The table of one opponent and match length: games[arm] holds that arm's
    finished matches as (our goals, their goals, missed cycles, seed)."""
    print("%-12s %5s %22s %12s %10s %8s" % ("arm", "n", "goal diff (95 % CI)", "W/D/L", "for:against", "missed"))
    for arm in order:
        rows = games[arm]
        n = len(rows)
        extra = " (%d left out: not to the end)" % left_out[arm] if left_out[arm] else ""
        if n == 0:
            print("%-12s %5d %22s%s" % (arm, 0, "-", extra))
            continue
        gd = [o - t for o, t, _, _ in rows]
        mean, lo, hi = interval(gd)
        ci = "(%+.2f to %+.2f)" % (lo, hi) if lo is not None else "(n too small)"
        wins = sum(1 for d in gd if d > 0)
        draws = sum(1 for d in gd if d == 0)
        losses = n - wins - draws
        gf = sum(o for o, _, _, _ in rows) / n
        ga = sum(t for _, t, _, _ in rows) / n
        missed = sum(m for _, _, m, _ in rows)
        print("%-12s %5d %+8.2f %-16s %4d/%d/%-4d %5.2f:%-4.2f %8d%s"
              % (arm, n, mean, ci, wins, draws, losses, gf, ga, missed, extra))
    refs = [order[0]] + (["naive"] if "naive" in games and order[0] != "naive" else [])
    for ref in refs:
        if not games[ref]:
            continue
        lines = []
        for arm in order:
            if arm == ref or not games[arm]:
                continue
            ref_by_seed, arm_by_seed = {}, {}
            for o, t, _, seed in games[ref]:
                if seed:
                    ref_by_seed.setdefault(seed, o - t)
            for o, t, _, seed in games[arm]:
                if seed:
                    arm_by_seed.setdefault(seed, o - t)
            seeds = sorted(set(ref_by_seed) & set(arm_by_seed), key=int)
            if seeds:
                d, lo, hi = interval([arm_by_seed[s] - ref_by_seed[s] for s in seeds])
                if lo is None:
                    lines.append("  %-12s %+6.2f (n too small), %d pair (paired on the seed)" % (arm, d, len(seeds)))
                else:
                    lines.append("  %-12s %+6.2f (%+.2f to %+.2f), %d pairs (paired on the seed): %s"
                                 % (arm, d, lo, hi, len(seeds), verdict(lo, hi)))
                continue
            gd = [o - t for o, t, _, _ in games[arm]]
            base = [o - t for o, t, _, _ in games[ref]]
            if len(gd) < 2 or len(base) < 2:
                lines.append("  %-12s n too small (%d against %d matches, none paired)" % (arm, len(gd), len(base)))
                continue
            d, lo, hi = effect(gd, base)
            lines.append("  %-12s %+6.2f (%+.2f to %+.2f), %d against %d matches (Welch, unpaired): %s"
                         % (arm, d, lo, hi, len(gd), len(base), verdict(lo, hi)))
        if lines:
            print("effect against %s (difference of the mean goal differences, 95 %% CI):" % ref)
            for line in lines:
                print(line)


def main(path, only=None):
    try:
        rows, damaged = read_results(path)
    except Damaged as e:
        print("effect_table: %s" % e, file=sys.stderr)
        return 2
    groups = {}
    for row in rows or ():
        arm = row["arm"]
        if only and arm not in only:
            continue
        key = (row["opponent"], row["cycles"])
        games, order, left_out = groups.setdefault(key, ({}, [], {}))
        if arm not in games:
            games[arm] = []
            order.append(arm)
            left_out[arm] = 0
        if row["reached"] != "1":
            left_out[arm] += 1
            continue
        games[arm].append((row["our_goals"], row["their_goals"], row["missed_cycles"], row["seed"]))
    if not groups:
        print("no match played yet (%s)" % path)
        return 0
    headed = len(groups) > 1 or next(iter(groups)) != ("none", 6000)
    for (opponent, cycles) in sorted(groups, key=lambda k: (k[0] != "none", k[0], k[1])):
        games, order, left_out = groups[(opponent, cycles)]
        if only:
            order = [arm for arm in only if arm in games]
        if headed:
            print("against %s (%s), matches of %d cycles:"
                  % (opponent, "no coach" if opponent == "none" else "their coach.conf: opponents/%s.conf" % opponent, cycles))
        print_group(games, order, left_out)
    if damaged:
        print("(%d damaged row%s of %s left out)" % (damaged, "" if damaged == 1 else "s", path))
    return 0


def check(path):
    """Status 0 when path is missing, empty or a results file, else 2 with the reason."""
    try:
        read_results(path)
    except Damaged as e:
        print("type_effect: %s" % e, file=sys.stderr)
        return 2
    return 0


def upgrade(path):
    """Brings a results file of an older run to today's columns, its rows kept
    (the missing columns given their defaults); written whole, then renamed."""
    with open(path, newline="", encoding="utf-8", errors="replace") as f:
        reader = csv.reader(f)
        header = next(reader, None)
        if header == list(COLUMNS):
            return 0
        rows = [dict(zip(header, fields)) for fields in reader if fields]
    with open(path + ".new", "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f, lineterminator="\n")
        writer.writerow(COLUMNS)
        for row in rows:
            writer.writerow([row.get(k) if row.get(k) not in (None, "") else DEFAULTS.get(k, "") for k in COLUMNS])
    os.replace(path + ".new", path)
    print("type_effect: %s brought to the columns %s (%d rows kept)" % (path, ",".join(COLUMNS), len(rows)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] in ("--check", "--upgrade"):
        status = check(sys.argv[2])
        if status != 0 or sys.argv[1] == "--check":
            sys.exit(status)
        sys.exit(upgrade(sys.argv[2]))
    if len(sys.argv) not in (2, 3):
        print("usage: effect_table.py results.csv [ARM,ARM,...] | --check results.csv", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2].split(",") if len(sys.argv) == 3 else None))
