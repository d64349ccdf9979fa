#!/usr/bin/env python3
"""gamelog_bench: how fast the coach reads and analyses whole recorded
matches (coach --log with its default options: every file written, the match
page included), beside the peers' rcgresultprinter (which only reads the log
and prints the result), on real matches, plain and gzip-compressed. Prints
the median times, both ratios, the peak memory of one match and the
throughput of a folder of logs, each with its goal, met or not.

usage: gamelog_bench.py --build BUILD_DIR [--rcg FILE]... [--cycles 6000]
                        [--repeat 9] [--batch 100] [--work DIR]
"""

import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "accuracy"))
import real_match  # noqa: E402

RATIO_GOAL = 5.0          # rcgresultprinter's time / ours, by median
PEAK_GOAL_KIB = 16 * 1024  # one match
BATCH_GOAL = 15.0         # matches per CPU-second of the whole batch


def times(command, repeat, cwd, env=None):
    """Wall times of repeat runs of command."""
    out = []
    for _ in range(repeat):
        start = time.perf_counter()
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        out.append(time.perf_counter() - start)
        if done.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(command), done.stderr.decode(errors="replace")[-500:]))
    return out


def peak_kib(coach, log, work):
    """The peak resident memory of the worker that read the match."""
    done = subprocess.run([coach, "--log", log, "--side", "l", "-o", os.path.join(work, "peak")], cwd=work,
                          capture_output=True, text=True)
    found = re.search(r"peak memory of one match (\d+) KiB", done.stderr)
    return int(found.group(1)) if found else None


def batch(coach, logs, count, suffix, work):
    """coach --log on a folder of count logs: wall seconds and the CPU
    seconds of the coach and all its workers."""
    folder = os.path.join(work, "batch-" + suffix)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    # Copies, not links: the coach reads a file given twice (by any name) once.
    for i in range(count):
        shutil.copyfile(logs[i % len(logs)], os.path.join(folder, "m%03d.rcg%s" % (i, suffix)))
    out = os.path.join(work, "batch-out-" + suffix)
    shutil.rmtree(out, ignore_errors=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([coach, "--log", folder, "--side", "l", "-o", out], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    pages = sum(1 for i in range(count) if os.path.exists(os.path.join(out, "m%03d" % i, "match_report.html")))
    return wall, cpu, pages


def verdict(met):
    return "met" if met else "NOT met"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rcg", action="append", default=[],
                        help="a recorded whole match (repeatable; default: play one)")
    parser.add_argument("--cycles", type=int, default=6000)
    parser.add_argument("--repeat", type=int, default=9)
    parser.add_argument("--batch", type=int, default=100, help="logs in the folder of the throughput run")
    parser.add_argument("--work", default=None)
    args = parser.parse_args(argv)
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="gamelog-bench-"))
    os.makedirs(work, exist_ok=True)
    coach = os.path.join(os.path.abspath(args.build), "src", "core", "coach")
    base, _, _, _ = real_match.peers()
    printer = os.path.join(base, "install", "bin", "rcgresultprinter")
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = os.path.join(base, "install", "lib")

    sources = list(args.rcg)
    if not sources:
        print("playing a real match of %d cycles ..." % args.cycles, file=sys.stderr)
        run = real_match.play(args.build, os.path.join(work, "real"), cycles=args.cycles, timeout=900)
        if run.coach_status != 0:
            raise RuntimeError("the real match failed")
        sources = [run.rcg]
    matches = []
    for i, source in enumerate(sources):
        plain = os.path.join(work, "match%d.rcg" % i)
        shutil.copyfile(source, plain)
        packed = plain + ".gz"
        with open(packed, "wb") as out:
            subprocess.run(["gzip", "-c", plain], stdout=out, check=True)
        shows = sum(1 for line in open(plain, "rb") if line.startswith(b"(show "))
        matches.append({"plain": plain, "gzip": packed, "shows": shows})

    # Each command in turn, so that a change in the machine's load touches both.
    runs = {}
    for m in matches:
        for kind in ("plain", "gzip"):
            ours = [coach, "--log", m[kind], "--side", "l", "--jobs", "1", "-o", os.path.join(work, "out")]
            mine, theirs = [], []
            for _ in range(args.repeat):
                mine += times(ours, 1, work)
                theirs += times([printer, m[kind]], 1, work, env=env)
            runs.setdefault(kind, []).append((statistics.median(mine), statistics.median(theirs)))
    peaks = {kind: max(peak_kib(coach, m[kind], work) or 10 ** 9 for m in matches) for kind in ("plain", "gzip")}
    cores = len(os.sched_getaffinity(0))
    batches = {kind: batch(coach, [m[kind] for m in matches], args.batch, "" if kind == "plain" else ".gz", work)
               for kind in ("gzip", "plain")}

    print("== game log analysis, coach --log with its default options (every file, the match page included)")
    for i, m in enumerate(matches):
        print("   match %d: %d shows, %.1f MB plain, %.1f MB gzip (%s)" %
              (i + 1, m["shows"], os.path.getsize(m["plain"]) / 1e6, os.path.getsize(m["gzip"]) / 1e6, sources[i]))
    print("   machine: %d cores for this process, load %s" % (cores, open("/proc/loadavg").read().split()[0]))
    print("   %-38s %10s %18s %7s" % ("median of %d runs, seconds" % args.repeat, "coach", "rcgresultprinter",
                                      "ratio"))
    ok = True
    for kind in ("plain", "gzip"):
        for i, (mine, theirs) in enumerate(runs[kind]):
            print("   %-38s %10.3f %18.3f %6.1fx" % ("match %d, %s" % (i + 1, kind), mine, theirs, theirs / mine))
    for kind in ("plain", "gzip"):
        ratio = statistics.median(theirs / mine for mine, theirs in runs[kind])
        ok = ok and ratio >= RATIO_GOAL
        print("   rcgresultprinter / coach --log, %-5s  %5.1f x (goal: at least %.0f x, median) %s" %
              (kind + ":", ratio, RATIO_GOAL, verdict(ratio >= RATIO_GOAL)))
    for kind in ("plain", "gzip"):
        kib = peaks[kind]
        ok = ok and kib <= PEAK_GOAL_KIB
        print("   peak memory of one match (%s): %5d KiB = %.1f MiB (goal: at most 16 MiB) %s" %
              (kind, kib, kib / 1024.0, verdict(kib <= PEAK_GOAL_KIB)))
    for kind in ("gzip", "plain"):
        wall, cpu, pages = batches[kind]
        rate = args.batch / cpu if cpu > 0 else float("inf")
        ok = ok and rate >= BATCH_GOAL and pages == args.batch
        print("   folder of %d %s logs: %.2f s wall, %.2f CPU-s, %d pages; %.1f matches per CPU-second "
              "(goal: at least %.0f) %s; %.1f matches/s on %d cores" %
              (args.batch, kind, wall, cpu, pages, rate, BATCH_GOAL, verdict(rate >= BATCH_GOAL and pages == args.batch),
               args.batch / wall, cores))
    print("   all goals %s" % verdict(ok))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
