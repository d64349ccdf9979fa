#!/usr/bin/env python3
"""gamelog_bench: how fast the coach reads and analyses a whole recorded
match (coach --log), beside the peers' rcgresultprinter (which only reads the
log and prints the result) and beside gzip -dc alone, on the same real
6000-cycle match, plain and gzip-compressed. Prints the times (best of
--repeat runs), both ratios with their goals, matches per second per core
and the peak memory of one match.

usage: gamelog_bench.py --build BUILD_DIR [--rcg FILE] [--cycles 6000]
                        [--repeat 5] [--work DIR]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "accuracy"))
import real_match  # noqa: E402


def best_time(command, repeat, cwd, stdout=subprocess.DEVNULL, env=None):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        done = subprocess.run(command, cwd=cwd, stdout=stdout, stderr=subprocess.PIPE, env=env)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(command), done.stderr.decode(errors="replace")[-500:]))
        best = elapsed if best is None else min(best, elapsed)
    return best


def peak_kib(coach, log, work):
    out = os.path.join(work, "peak")
    done = subprocess.run([coach, "--log", log, "--side", "l", "--no-page", "-o", out], cwd=work, capture_output=True, text=True)
    found = re.search(r"peak memory of one match (\d+) KiB", done.stderr)
    return int(found.group(1)) if found else None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rcg", help="a recorded 6000-cycle match (default: play one)")
    parser.add_argument("--cycles", type=int, default=6000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--work", default=None)
    args = parser.parse_args(argv)
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="gamelog-bench-"))
    os.makedirs(work, exist_ok=True)
    coach = os.path.join(os.path.abspath(args.build), "src", "core", "coach")
    base, _, _, _ = real_match.peers()
    printer = os.path.join(base, "install", "bin", "rcgresultprinter")
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = os.path.join(base, "install", "lib")

    if args.rcg:
        plain = os.path.join(work, "match.rcg")
        shutil.copyfile(args.rcg, plain)
    else:
        print("playing a real match of %d cycles ..." % args.cycles, file=sys.stderr)
        run = real_match.play(args.build, os.path.join(work, "real"), cycles=args.cycles, timeout=900)
        if run.coach_status != 0:
            raise RuntimeError("the real match failed")
        plain = os.path.join(work, "match.rcg")
        shutil.copyfile(run.rcg, plain)
    packed = plain + ".gz"
    with open(packed, "wb") as out:
        subprocess.run(["gzip", "-c", plain], stdout=out, check=True)
    shows = sum(1 for line in open(plain, "rb") if line.startswith(b"(show "))

    ours = [coach, "--log", "LOG", "--side", "l", "--no-page", "--jobs", "1", "-o", os.path.join(work, "out")]
    times = {}
    for name, log in (("plain", plain), ("gzip", packed)):
        times["ours " + name] = best_time([log if w == "LOG" else w for w in ours], args.repeat, work)
        times["rcgresultprinter " + name] = best_time([printer, log], args.repeat, work, env=env)
    times["gzip -dc"] = best_time(["sh", "-c", 'gzip -dc "$0" > /dev/null', packed], args.repeat, work)

    # Many matches at once, one worker per core.
    cores = len(os.sched_getaffinity(0))
    batch = os.path.join(work, "batch")
    shutil.rmtree(batch, ignore_errors=True)
    os.makedirs(batch)
    copies = 2 * cores
    for i in range(copies):
        os.symlink(packed, os.path.join(batch, "m%03d.rcg.gz" % i))
    start = time.perf_counter()
    subprocess.run([coach, "--log", batch, "--side", "l", "--no-page", "-o", os.path.join(work, "batch-out")], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    batch_seconds = time.perf_counter() - start

    peaks = {"plain": peak_kib(coach, plain, work), "gzip": peak_kib(coach, packed, work)}

    print("== game log analysis: one real match of %d shows, %.1f MB plain, %.1f MB gzip (%s)" %
          (shows, os.path.getsize(plain) / 1e6, os.path.getsize(packed) / 1e6, plain))
    print("   machine: %d cores for this process, load %s" % (cores, open("/proc/loadavg").read().split()[0]))
    print("   %-34s %9s" % ("command (best of %d)" % args.repeat, "seconds"))
    for name in ("ours plain", "rcgresultprinter plain", "ours gzip", "rcgresultprinter gzip", "gzip -dc"):
        label = {"ours plain": "coach --log match.rcg", "ours gzip": "coach --log match.rcg.gz",
                 "rcgresultprinter plain": "rcgresultprinter match.rcg",
                 "rcgresultprinter gzip": "rcgresultprinter match.rcg.gz",
                 "gzip -dc": "gzip -dc match.rcg.gz > /dev/null"}[name]
        print("   %-34s %9.3f" % (label, times[name]))
    r_plain = times["rcgresultprinter plain"] / times["ours plain"]
    r_gzip = times["rcgresultprinter gzip"] / times["ours gzip"]
    r_unzip = times["gzip -dc"] / times["ours gzip"]
    print("   rcgresultprinter / coach --log, plain: %.1f x (goal: at least 4 x) %s" %
          (r_plain, "met" if r_plain >= 4 else "NOT met"))
    print("   rcgresultprinter / coach --log, gzip:  %.1f x (goal: at least 4 x) %s" %
          (r_gzip, "met" if r_gzip >= 4 else "NOT met"))
    print("   gzip -dc / coach --log on the gzip file: %.2f x (goal: above 1, the analysis faster than gzip -dc "
          "alone) %s" % (r_unzip, "met" if r_unzip > 1 else "NOT met"))
    print("   one match at a time (its reading thread beside the chain): %.1f matches/s (gzip), %.1f matches/s (plain)" %
          (1 / times["ours gzip"], 1 / times["ours plain"]))
    print("   %d gzip matches on %d cores: %.2f s, %.1f matches/s, %.1f matches/s per core" %
          (copies, cores, batch_seconds, copies / batch_seconds, copies / batch_seconds / cores))
    for name in ("plain", "gzip"):
        kib = peaks[name]
        print("   peak memory of one match (%s): %s KiB (goal: under 16 MiB) %s" %
              (name, kib, "met" if kib is not None and kib < 16 * 1024 else "NOT met"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
