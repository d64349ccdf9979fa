#!/usr/bin/env python3
"""Measures the coach's identification of the opponents' player types on real
matches against the truth of the game log, which records every player's type
in every show.

    tools/accuracy/opponent_types.py [--matches N] [--cycles C] [--jobs J]
        [--uncoached] [--seed S] [--by CYCLE] [--out DIR] [--build DIR]
        [--setting 'KEY VALUE']...
    tools/accuracy/opponent_types.py --analyse RUN_FOLDER...

Each match is one scripts/real_match.sh --port auto run (our coach on the left
with identify_types on, export_stats on), against eleven sample players whose
online coach (random_types_coach.py) gives them distinct random types before the
first kick-off, or with --uncoached against the plain sample team (the server
gives it types 0 to 10 by player number). At most J matches (default 2) run at
once. Per match it prints the opponents whose type the coach had right by cycle
CYCLE (default 1000), those it knew by then, the wrong ids it ever gave (at any
cycle, compared with the type the game log shows in that cycle) and the median
cycle at which a type became known; then the totals. From the world as the
coach read it (coach/datacomp/world.txt) it also checks the rule the coach
relies on, step by step over the whole match: of the steps that rule out some
type by the decay of the velocity (informative), how many rule out the
opponent's true type."""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

FOUND = re.compile(r"^coach: opponent (\d+) is of type (\d+) \(cycle (-?\d+)\)")
LOST = re.compile(r"^coach: opponent (\d+) changed type, no longer known as type \d+ \(cycle (-?\d+)\)")
SHOW = re.compile(r"^\(show (\d+) ")


def opponent_side(run):
    """The letter of the opponents' side: ours is in the coach's init reply,
    else the left one (real_match.sh's default)."""
    conf = os.path.join(run, "summary.txt")
    if os.path.exists(conf):
        with open(conf) as f:
            if re.search(r"ours, side r", f.read()):
                return "l"
    return "r"


def truth(run, side):
    """{cycle: [type of opponent 1..11]} from the last show of each cycle."""
    pattern = re.compile(r"\(\(" + side + r" (\d+)\) (\d+) ")
    types = {}
    with open(os.path.join(run, "match.rcg"), errors="replace") as f:
        for line in f:
            m = SHOW.match(line)
            if not m:
                continue
            row = [None] * 12
            for u, t in pattern.findall(line):
                row[int(u)] = int(t)
            types[int(m.group(1))] = row
    return types


def claims(run):
    """[(cycle, unum, type or None)] in the order the coach said them."""
    events = []
    with open(os.path.join(run, "coach", "coach.err"), errors="replace") as f:
        for line in f:
            m = FOUND.match(line)
            if m:
                events.append((int(m.group(3)), int(m.group(1)), int(m.group(2))))
                continue
            m = LOST.match(line)
            if m:
                events.append((int(m.group(2)), int(m.group(1)), None))
    return events


def print_error(v):
    """Largest rounding error of a number printed with six significant digits."""
    a = abs(v)
    if a >= 100:
        u = a * 5e-6
    elif a >= 10:
        u = 5e-5
    elif a >= 1:
        u = 5e-6
    elif a >= 0.1:
        u = 5e-7
    elif a >= 0.01:
        u = 5e-8
    else:
        u = a * 5e-6
    return u + a * 1.2e-7


def decay_range(f, t, v):
    d = t - f
    ed = print_error(f) + print_error(t)
    if abs(d) <= ed:
        return None
    ev = print_error(v)
    r = [(v + a) / (d + b) for a in (-ev, ev) for b in (-ed, ed)]
    return min(r), max(r)


def check_rule(run, side, shows):
    """(informative steps, steps that rule out the true type)."""
    decays = {}
    with open(os.path.join(run, "match.rcg"), errors="replace") as f:
        for line in f:
            if line.startswith("(show "):
                break
            if line.startswith("(player_type "):
                i = int(re.search(r"\(id (\d+)\)", line).group(1))
                decays[i] = float(re.search(r"\(player_decay ([-+\d.e]+)\)", line).group(1))
    path = os.path.join(run, "coach", "datacomp", "world.txt")
    if not decays or not os.path.exists(path):
        return None
    informative = against = 0
    previous = {}
    with open(path) as f:
        for line in f:
            w = line.split()
            cycle = int(w[0])
            now = {}
            i = 6
            while i < len(w):
                if w[i + 1] == "-":
                    i += 2
                    continue
                if w[i][0] == side:
                    now[int(w[i][1:])] = [float(x) for x in w[i + 1:i + 5]]
                i += 7
            row = shows.get(cycle)
            for u, (x, y, vx, vy) in now.items():
                if u not in previous or row is None or row[u] is None:
                    continue
                px, py = previous[u][0], previous[u][1]
                low, high, bounded = -1e30, 1e30, False
                for r in (decay_range(px, x, vx), decay_range(py, y, vy)):
                    if r:
                        low, high, bounded = max(low, r[0]), min(high, r[1]), True
                if not bounded or low > high:
                    continue
                fit = [t for t, d in decays.items() if d + print_error(d) >= low and d - print_error(d) <= high]
                if not fit or len(fit) == len(decays):
                    continue
                informative += 1
                against += 0 if row[u] in fit else 1
            previous = now
    return informative, against


def analyse(run, by, rule=True):
    if not os.path.exists(os.path.join(run, "match.rcg")) or not os.path.exists(os.path.join(run, "coach", "coach.err")):
        print("%s: no game log or no coach output; left out" % run, file=sys.stderr)
        return None
    side = opponent_side(run)
    shows = truth(run, side)
    events = claims(run)
    if not shows:
        return None
    claim = [None] * 12
    found_at = [None] * 12
    wrong = set()
    wrong_events = []
    i = 0
    at_by = None
    last_cycle = max(shows)
    by_cycle = min(by, last_cycle)
    for cycle in sorted(shows):
        while i < len(events) and events[i][0] <= cycle:
            c, u, t = events[i]
            claim[u] = t
            if t is not None and found_at[u] is None:
                found_at[u] = c
            i += 1
        row = shows[cycle]
        for u in range(1, 12):
            if claim[u] is not None and row[u] is not None and claim[u] != row[u]:
                if u not in wrong:
                    wrong_events.append((cycle, u, claim[u], row[u]))
                wrong.add(u)
        if cycle == by_cycle:
            at_by = (list(claim), list(row))
    right = known = 0
    if at_by is not None:
        c, r = at_by
        for u in range(1, 12):
            if c[u] is not None:
                known += 1
                right += 1 if c[u] == r[u] else 0
    found = [f for f in found_at[1:] if f is not None]
    return {
        "run": run,
        "right": right,
        "known": known,
        "wrong": len(wrong),
        "wrong_events": wrong_events,
        "median_found": statistics.median(found) if found else None,
        "max_found": max(found) if found else None,
        "distinct_truth": len(set(t for t in shows[by_cycle][1:] if t is not None)),
        "cycles": last_cycle,
        "rule": check_rule(run, side, shows) if rule else None,
    }


def play(index, args):
    run = os.path.join(args.out, "match-%03d" % index)
    if os.path.exists(os.path.join(run, "match.rcg")) and os.path.exists(os.path.join(run, "coach", "coach.err")):
        return run  # kept from an earlier run
    conf = os.path.join(args.out, "coach.conf")
    cmd = [
        "bash", os.path.join(ROOT, "scripts", "real_match.sh"), "--port", "auto", "--cycles", str(args.cycles),
        "--out", run, "--quiet", "--coach-conf", conf,
    ]
    if args.build:
        cmd += ["--build", args.build]
    if not args.uncoached:
        team = os.path.join(HERE, "random_types_team.sh")
        cmd += ["--opp-cmd", "%s %d %s" % (team, args.seed + index, os.path.join(run, "random_coach.json"))]
    with open(os.path.join(args.out, "match-%03d.log" % index), "w") as log:
        subprocess.run(cmd, stdout=log, stderr=subprocess.STDOUT, check=False)
    return run


def report(results, by):
    total = right = known = wrong = steps = against = 0
    print("%-12s %6s %6s %6s %8s %8s %s" % ("match", "right", "known", "wrong", "median", "last",
                                          "informative steps / against the true type"))
    for r in results:
        if r is None:
            continue
        total += 11
        right += r["right"]
        known += r["known"]
        wrong += r["wrong"]
        rule = "-"
        if r["rule"] is not None:
            steps += r["rule"][0]
            against += r["rule"][1]
            rule = "%d / %d" % r["rule"]
        print("%-12s %3d/11 %3d/11 %6d %8s %8s %s" % (os.path.basename(r["run"]), r["right"], r["known"], r["wrong"],
                                                      r["median_found"], r["max_found"], rule))
        for cycle, u, said, real in r["wrong_events"]:
            print("    wrong: opponent %d said type %d, the game log has %d (cycle %d)" % (u, said, real, cycle))
    if total == 0:
        print("no match to measure")
        return 1
    print("total: %d matches, %d/%d right by cycle %d (%.1f %%), %d known, %d opponents ever given a wrong id" %
          (total // 11, right, total, by, 100.0 * right / total, known, wrong))
    if steps:
        print("the decay rule: %d informative steps, %d of them against the true type" % (steps, against))
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--matches", type=int, default=20)
    ap.add_argument("--cycles", type=int, default=6000)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--uncoached", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--by", type=int, default=1000)
    ap.add_argument("--out", default=None)
    ap.add_argument("--build", default=None)
    ap.add_argument("--setting", action="append", default=[],
                    help="one more line of the coach's coach.conf, e.g. 'assign_types model' (repeatable)")
    ap.add_argument("--analyse", nargs="*", default=None, help="measure these run folders, play nothing")
    args = ap.parse_args()
    if args.analyse is not None:
        return report([analyse(run, args.by) for run in args.analyse], args.by)
    if args.out is None:
        args.out = os.path.join(ROOT, "runs", "opponent-types-" + ("uncoached" if args.uncoached else "random"))
    os.makedirs(args.out, exist_ok=True)
    args.out = os.path.abspath(args.out)
    with open(os.path.join(args.out, "coach.conf"), "w") as f:
        f.write("export_stats on\nidentify_types on\n" + "".join(line + "\n" for line in args.setting))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        runs = list(pool.map(lambda i: play(i, args), range(1, args.matches + 1)))
    return report([analyse(run, args.by) for run in runs], args.by)


if __name__ == "__main__":
    sys.exit(main())
