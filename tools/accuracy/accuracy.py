#!/usr/bin/env python3
"""accuracy: how close the coach's statistics come to what really happened.

Plays N fast practice matches with different seeds against the real coach
program, and compares the coach's figures (its report, its pass log and,
when the coach wrote it, datacomp/events.csv) with the practice server's
ground truth. Prints one table per team, coach against truth with the
relative error, then the pass log event by event against our team's true
passes (a line matches a true pass that started in the same cycle):
precision and recall. Writes the same figures as CSV.

With --real N it plays N real matches instead (the peers' simulator
server and sample teams, side by side on free port triples), and the truth
is the exact one of each match's game log (coach --log --truth). Both kinds
of match also get event-level precision and recall for passes and shots: an
event of the coach matches a true one with the same kicker and a kick step
within 2 cycles.

usage: accuracy.py --build BUILD_DIR [--matches 20] [--first-seed 1]
                   [--real N] [--cycles 6000]
                   [--jobs 4] [--csv accuracy.csv] [--work DIR] [--keep]
"""

import argparse
import concurrent.futures
import csv
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import practice  # noqa: E402
import real_match  # noqa: E402

# An event of the coach matches a true one of the same kicker whose kick
# step is at most this far from its own.
EVENT_WINDOW = 2

def coach_events(work_dir, our_side, blocked_as_passes=False):
    """Counts from datacomp/events.csv by team ("ours"/"theirs"), or None.
    With blocked_as_passes (the exact statistics mode), a blocked shot also
    counts as the truth files it: a completed pass when a teammate stopped
    it, an interception when an opponent did ("blocked_to_ours",
    "blocked_to_theirs")."""
    path = os.path.join(work_dir, "datacomp", "events.csv")
    if not os.path.exists(path):
        return None
    counts = {"ours": {}, "theirs": {}}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            team = "ours" if row.get("Side1") == our_side else "theirs"
            kind = row.get("Type", "")
            c = counts[team]
            c[kind] = c.get(kind, 0) + 1
            if kind == "pass" and row.get("Side2") and row.get("Side2") != row.get("Side1"):
                c["interceptions"] = c.get("interceptions", 0) + 1
            if blocked_as_passes and kind == "shot_blocked" and row.get("Side2"):
                mate = row.get("Side2") == row.get("Side1")
                c["blocked_to_ours" if mate else "blocked_to_theirs"] = c.get(
                    "blocked_to_ours" if mate else "blocked_to_theirs", 0) + 1
                if not mate:
                    c["interceptions"] = c.get("interceptions", 0) + 1
    return counts


def team_rows(report, events, truth):
    """[(label, coach, truth)] for one team; a coach figure of None is one
    this run of the coach does not give (no events.csv)."""
    def ev(name):
        if events is None:
            return None
        return events.get(name, 0)

    shots = None
    if events is not None:
        shots = sum(v for k, v in events.items() if k.startswith("shot_"))
        # The exact mode's blocked shots, filed as passes by the truth.
        blocked = events.get("blocked_to_ours", 0) + events.get("blocked_to_theirs", 0)
        if blocked:
            report = dict(report)
            report["Pass count"] = report.get("Pass count", 0) + blocked
            report["Success_pass_count"] = report.get("Success_pass_count", 0) + events.get("blocked_to_ours", 0)
            shots -= blocked
    return [
        ("passes", report.get("Pass count"), truth.get("passes")),
        ("completed passes", report.get("Success_pass_count"), truth.get("passes_success")),
        ("passes not completed", (report.get("Pass count", 0) - report.get("Success_pass_count", 0)),
         truth.get("passes", 0) - truth.get("passes_success", 0)),
        ("interceptions", ev("interceptions"), truth.get("passes_intercepted")),
        # What is neither completed nor intercepted ended with the referee's word.
        ("passes ended by the referee",
         None if events is None else
         report.get("Pass count", 0) - report.get("Success_pass_count", 0) - ev("interceptions"),
         truth.get("passes_stopped")),
        ("dribbles", report.get("dribble count"), truth.get("dribbles")),
        ("shots", shots, truth.get("shots")),
        ("shots: goal", report.get("goaled shoot count"), truth.get("shots_goal")),
        ("shots: caught", report.get("Caught shoot count"), truth.get("shots_caught")),
        ("shots: missed", ev("shot_missed"), truth.get("shots_missed")),
        ("shots: offside", ev("shot_offside"), truth.get("shots_offside")),
        ("kickabled", report.get("kickabled"), truth.get("kickabled")),
        ("kickabled with a kick", report.get("kickabled_w_kick"), truth.get("kickabled_w_kick")),
        ("cycles with the ball", report.get("cycles have ball"), truth.get("cycles_have_ball")),
    ]


def match_pass_log(lines, true_passes):
    """One-to-one matching of log lines with true passes of the same start
    cycle. Returns (matched, lines, true passes, matched with the same
    outcome)."""
    open_by_cycle = {}
    for p in true_passes:
        open_by_cycle.setdefault(p["start"], []).append(p)
    matched = 0
    same_outcome = 0
    by_outcome = {}  # true outcome -> [true passes, matched]
    for p in true_passes:
        by_outcome.setdefault(p["outcome"], [0, 0])[0] += 1
    for cycle, success in lines:
        candidates = open_by_cycle.get(cycle)
        if not candidates:
            continue
        p = candidates.pop(0)
        matched += 1
        by_outcome[p["outcome"]][1] += 1
        if success == (p["outcome"] == "success"):
            same_outcome += 1
    return matched, len(lines), len(true_passes), same_outcome, by_outcome


def coach_event_list(work_dir):
    """The coach's passes and shots from datacomp/events.csv:
    {"passes": [(side, unum, step)], "shots": [...]}, or None."""
    path = os.path.join(work_dir, "datacomp", "events.csv")
    if not os.path.exists(path):
        return None
    out = {"passes": [], "shots": []}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            kind = row.get("Type", "")
            key = "passes" if kind == "pass" else "shots" if kind.startswith("shot_") else None
            if key and row.get("Unum1") and row.get("Time1"):
                out[key].append((row["Side1"], int(row["Unum1"]), int(row["Time1"])))
    return out


def truth_event_list(truth_path, blocked_shots=False):
    """The true passes and shots (contested ones left out), same shape. With
    blocked_shots (the exact statistics mode, whose blocked shots are shots,
    not passes), a shot that ended at a field player (a "touch" row with the
    detail "shot" whose kick also has a "pass" row) counts as a shot."""
    out = {"passes": [], "shots": []}
    touched_shots = []
    with open(truth_path, newline="") as f:
        for row in csv.DictReader(f):
            if row["event"] in ("pass", "shot") and row["detail"] != "contested" and row["unum"]:
                out["passes" if row["event"] == "pass" else "shots"].append(
                    (row["side"], int(row["unum"]), int(row["cycle"])))
            elif (blocked_shots and row["event"] == "touch" and row["detail"] == "shot" and row["other_unum"]
                  and row["value"]):
                touched_shots.append((row["other_side"], int(row["other_unum"]), int(row["value"])))
    for shot in touched_shots:
        if shot in out["passes"]:
            out["passes"].remove(shot)
            out["shots"].append(shot)
    return out


def match_events(coach, truth):
    """One-to-one matching, nearest step first: (matched, coach events, true events)."""
    free = list(truth)
    matched = 0
    for side, unum, step in sorted(coach, key=lambda e: e[2]):
        best = None
        for i, (s, u, t) in enumerate(free):
            if s == side and u == unum and abs(t - step) <= EVENT_WINDOW:
                if best is None or abs(t - step) < abs(free[best][2] - step):
                    best = i
        if best is not None:
            free.pop(best)
            matched += 1
    return matched, len(coach), len(truth)


def event_scores(work_dir, truth_path, blocked_shots=False):
    coach = coach_event_list(work_dir)
    if coach is None:
        return None
    truth = truth_event_list(truth_path, blocked_shots)
    return {k: match_events(coach[k], truth[k]) for k in ("passes", "shots")}


def one_real_match(build_dir, work_root, index, cycles, statistics_mode="classic"):
    work = os.path.join(work_root, "real%d" % index)
    run = real_match.play(build_dir, work, cycles=cycles, timeout=max(300.0, cycles * 0.05),
                          coach_conf_extra="statistics_mode %s\n" % statistics_mode)
    if run.coach_status != 0 or not os.path.exists(run.rcg):
        raise RuntimeError("real match %d: coach status %s, server status %s" %
                           (index, run.coach_status, run.server_status))
    coach_bin = os.path.join(os.path.abspath(build_dir), "src", "core", "coach")
    out = os.path.join(work, "truth")
    done = subprocess.run([coach_bin, "--log", run.rcg, "--team", "Home", "--truth", "--no-page", "-o", out],
                          cwd=run.coach_dir, capture_output=True, text=True)
    truth_path = os.path.join(out, "match", "truth.csv")
    if done.returncode != 0 or not os.path.exists(truth_path):
        raise RuntimeError("real match %d: coach --log failed: %s" % (index, done.stderr))
    with open(os.path.join(run.coach_dir, "coach.out")) as f:
        report = practice.parse_report(f.read())
    our_side, counters, passes = practice.read_truth(truth_path, team="Home")
    their_side = "r" if our_side == "l" else "l"
    events = coach_events(run.coach_dir, our_side, blocked_as_passes=statistics_mode == "exact")
    tables = {
        "ours": team_rows(report["ours"], events and events["ours"], counters[our_side]),
        "theirs": team_rows(report["theirs"], events and events["theirs"], counters[their_side]),
    }
    our_passes = [p for p in passes if p["side"] == our_side]
    log = practice.read_pass_log(os.path.join(run.coach_dir, "datacomp", "coachlog"))
    return index, tables, match_pass_log(log, our_passes), None, event_scores(
        run.coach_dir, truth_path, blocked_shots=statistics_mode == "exact")


def one_match(build_dir, work_root, seed):
    work = os.path.join(work_root, "seed%d" % seed)
    shutil.rmtree(work, ignore_errors=True)
    run = practice.run_match(build_dir, work, seed)
    if run.coach_status != 0 or "ours" not in run.report:
        raise RuntimeError("seed %d: the coach ended with status %s\n%s%s" %
                           (seed, run.coach_status, run.coach_out[-2000:], run.coach_err[-2000:]))
    our_side, counters, passes = practice.read_truth(run.truth_path)
    their_side = "r" if our_side == "l" else "l"
    events = coach_events(work, our_side)
    tables = {
        "ours": team_rows(run.report["ours"], events and events["ours"], counters[our_side]),
        "theirs": team_rows(run.report["theirs"], events and events["theirs"], counters[their_side]),
    }
    our_passes = [p for p in passes if p["side"] == our_side]
    log = practice.read_pass_log(run.pass_log_path)
    return seed, tables, match_pass_log(log, our_passes), run.peak_hwm_kib, event_scores(work, run.truth_path)


def relative(coach, truth):
    if coach is None or truth is None:
        return None
    if truth == 0:
        return 0.0 if coach == 0 else float("inf")
    return (coach - truth) / truth


def fmt_error(value):
    if value is None:
        return "-"
    if value == float("inf"):
        return "inf"
    return "%+.1f%%" % (100.0 * value)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="build folder with the coach and practice_server")
    parser.add_argument("--matches", type=int, default=20)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--real", type=int, default=0, help="play N real matches instead")
    parser.add_argument("--cycles", type=int, default=6000, help="cycles of a real match")
    parser.add_argument("--statistics-mode", choices=("classic", "exact"), default="classic",
                        help="the coach's statistics_mode in the real matches")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--csv", default="accuracy.csv")
    parser.add_argument("--work", default=None, help="folder for the matches' files (default: a temporary one)")
    parser.add_argument("--keep", action="store_true", help="keep the matches' files")
    args = parser.parse_args(argv)
    if args.matches < 1:
        parser.error("--matches must be at least 1")

    work_root = args.work or tempfile.mkdtemp(prefix="coach-accuracy-")
    os.makedirs(work_root, exist_ok=True)
    results = []
    if args.real > 0:
        seeds = list(range(1, args.real + 1))
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, min(args.jobs, args.real))) as pool:
            for result in pool.map(lambda i: one_real_match(args.build, work_root, i, args.cycles,
                                                            args.statistics_mode), seeds):
                results.append(result)
                print("real match %d done" % result[0], file=sys.stderr)
        print("Accuracy over %d real matches of %d cycles (the sample team against itself, the coach for Home): "
              "coach against the exact truth of the game logs" % (len(results), args.cycles))
        titles = (("ours", "Our team (Home)"), ("theirs", "Their team (Away)"))
    else:
        seeds = list(range(args.first_seed, args.first_seed + args.matches))
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for result in pool.map(lambda s: one_match(args.build, work_root, s), seeds):
                results.append(result)
                print("seed %d done" % result[0], file=sys.stderr)
        print("Accuracy over %d fast practice matches (seeds %d..%d): coach against ground truth" %
              (len(results), seeds[0], seeds[-1]))
        titles = (("ours", "Our team (Kolvado)"), ("theirs", "Their team (Opponent)"))

    # Totals over every match.
    rows_out = []
    for team, title in titles:
        labels = [r[0] for r in results[0][1][team]]
        print()
        print(title)
        print("  %-28s %9s %9s %9s" % ("figure", "coach", "truth", "error"))
        for i, label in enumerate(labels):
            coach_values = [r[1][team][i][1] for r in results]
            truth_total = sum(r[1][team][i][2] or 0 for r in results)
            coach_total = None if any(v is None for v in coach_values) else sum(coach_values)
            error = relative(coach_total, truth_total)
            print("  %-28s %9s %9d %9s" % (label, "-" if coach_total is None else coach_total, truth_total,
                                           fmt_error(error)))
            rows_out.append(["all", team, label, "" if coach_total is None else coach_total, truth_total,
                             "" if error is None else "%.4f" % error])
            for seed, tables, _, _, _ in results:
                c, t = tables[team][i][1], tables[team][i][2]
                e = relative(c, t)
                rows_out.append([seed, team, label, "" if c is None else c, "" if t is None else t,
                                 "" if e is None else "%.4f" % e])

    matched = sum(r[2][0] for r in results)
    lines = sum(r[2][1] for r in results)
    true_passes = sum(r[2][2] for r in results)
    same = sum(r[2][3] for r in results)
    precision = matched / lines if lines else float("nan")
    recall = matched / true_passes if true_passes else float("nan")
    agree = same / matched if matched else float("nan")
    print()
    print("Pass log against our team's true passes (same start cycle)")
    print("  lines %d, true passes %d, matched %d" % (lines, true_passes, matched))
    print("  precision %.1f%%  recall %.1f%%  same outcome (1 = reached a teammate) for %.1f%% of the matched lines" %
          (100 * precision, 100 * recall, 100 * agree))
    outcomes = {}
    for r in results:
        for outcome, (t, m) in r[2][4].items():
            entry = outcomes.setdefault(outcome, [0, 0])
            entry[0] += t
            entry[1] += m
    for outcome in sorted(outcomes):
        t, m = outcomes[outcome]
        print("  recall of true passes that ended %-16s %5d of %5d  %5.1f%%" %
              ("'" + outcome + "'", m, t, 100.0 * m / t if t else float("nan")))
        rows_out.append(["all", "ours", "recall (%s)" % outcome, "%.4f" % (m / t) if t else "", m, t])
    peaks = [r[3] for r in results if r[3] is not None]
    if peaks:
        print("  coach peak resident memory (VmHWM): %d to %d KiB" % (min(peaks), max(peaks)))
    for name, value in (("pass log lines", lines), ("true passes", true_passes), ("matched", matched),
                        ("precision", precision), ("recall", recall), ("same outcome", agree)):
        rows_out.append(["all", "ours", name, "%.4f" % value if isinstance(value, float) else value, "", ""])
    scored = [r[4] for r in results if r[4] is not None]
    if scored:
        print()
        print("Passes and shots event by event, both teams (same kicker, kick step within %d)" % EVENT_WINDOW)
        print("  %-8s %7s %7s %7s %10s %8s" % ("event", "coach", "truth", "matched", "precision", "recall"))
        for kind in ("passes", "shots"):
            m = sum(r[kind][0] for r in scored)
            c = sum(r[kind][1] for r in scored)
            t = sum(r[kind][2] for r in scored)
            prec = m / c if c else float("nan")
            rec = m / t if t else float("nan")
            print("  %-8s %7d %7d %7d %9.1f%% %7.1f%%" % (kind, c, t, m, 100 * prec, 100 * rec))
            rows_out.append(["all", "both", "%s precision" % kind, "%.4f" % prec if c else "", m, c])
            rows_out.append(["all", "both", "%s recall" % kind, "%.4f" % rec if t else "", m, t])
    for seed, _, (m, l, t, s, _), _, _ in results:
        rows_out.append([seed, "ours", "precision", "%.4f" % (m / l) if l else "", "", ""])
        rows_out.append([seed, "ours", "recall", "%.4f" % (m / t) if t else "", "", ""])

    with open(args.csv, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["match", "team", "figure", "coach", "truth", "relative_error"])
        writer.writerows(rows_out)
    print()
    print("CSV: %s" % os.path.abspath(args.csv))
    if args.keep or args.work:
        print("match files: %s" % work_root)
    else:
        shutil.rmtree(work_root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
