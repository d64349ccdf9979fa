#!/usr/bin/env python3
"""The game log's counts of coach --log against an independent count
(log_counts.py) on whole real logs: every .rcg of the folder named by
COACH_REAL_LOGS. Skipped (status 77) when no such log is there."""
import glob
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def main():
    coach = sys.argv[1]
    folder = os.environ.get("COACH_REAL_LOGS", "")
    logs = sorted(glob.glob(os.path.join(folder, "*.rcg"))) if folder else []
    if not logs:
        print("skipped: no real game log (set COACH_REAL_LOGS to a folder of .rcg files)")
        return 77
    failed = 0
    for log in logs:
        with tempfile.TemporaryDirectory() as out:
            done = subprocess.run([coach, "--log", log, "-o", out, "--no-page", "--jobs", "1"], cwd=out,
                                  capture_output=True, text=True, timeout=600)
            if done.returncode != 0:
                print("%s: coach --log failed: %s" % (log, done.stderr))
                failed += 1
                continue
            check = subprocess.run([sys.executable, os.path.join(here, "log_counts.py"), log, out],
                                   capture_output=True, text=True, timeout=600)
            print("%s: %s" % (log, check.stdout.strip()))
            failed += check.returncode != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
