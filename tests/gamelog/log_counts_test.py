#!/usr/bin/env python3
"""The game log's counts of coach --log against an independent count
(log_counts.py) on whole real logs: every .rcg of the folder named by
COACH_REAL_LOGS or, when none is named, the log of one whole real match
played here with the test peers (scripts/real_match.sh, as the other
real-server tests play it). Skipped (status 77) only when no log is named
and the test peers are not built.

usage: log_counts_test.py COACH [--root SOURCE_DIR --build BUILD_DIR --work DIR]
"""
import argparse
import glob
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def played_log(args):
    """(the game log of a whole real match, None) or (None, why not)."""
    sys.path.insert(0, os.path.join(args.root, "tests", "real"))
    import real_match_test as real

    try:
        env_file, reason = real.peers_env(args.root)
    except RuntimeError as e:
        return None, str(e)
    if env_file is None:
        return None, "skip: " + reason
    env = dict(os.environ, PEERS_ENV=env_file)
    for name in ("RCSSSERVER", "SAMPLE_PLAYER", "SAMPLE_PLAYER_DIR"):
        env.pop(name, None)
    os.makedirs(args.work, exist_ok=True)
    status, run, output = real.play(args, env, "counts_match", "--cycles", "6000")
    rcg = os.path.join(run, "match.rcg")
    if status != 0 or not os.path.exists(rcg):
        return None, "the real match failed (status %d):\n%s" % (status, output[-3000:])
    return rcg, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("coach")
    parser.add_argument("--root")
    parser.add_argument("--build")
    parser.add_argument("--work")
    args = parser.parse_args()
    folder = os.environ.get("COACH_REAL_LOGS", "")
    logs = sorted(glob.glob(os.path.join(folder, "*.rcg")) + glob.glob(os.path.join(folder, "*.rcg.gz"))) if folder else []
    if folder and not logs:
        print("COACH_REAL_LOGS=%s holds no .rcg or .rcg.gz file" % folder)
        return 1
    if not logs:
        if not (args.root and args.build and args.work):
            print("skipped: no real game log (set COACH_REAL_LOGS to a folder of .rcg files) and no way to play one")
            return 77
        log, problem = played_log(args)
        if log is None:
            if problem.startswith("skip: "):
                print("skipped: no real game log given, and %s" % problem[6:])
                return 77
            print(problem)
            return 1
        logs = [log]
    failed = 0
    for log in logs:
        with tempfile.TemporaryDirectory() as out:
            done = subprocess.run([args.coach, "--log", log, "-o", out, "--no-page", "--jobs", "1"], cwd=out,
                                  capture_output=True, text=True, timeout=600)
            if done.returncode != 0:
                print("%s: coach --log failed: %s" % (log, done.stderr))
                failed += 1
                continue
            check = subprocess.run([sys.executable, os.path.join(here, "log_counts.py"), log, out],
                                   capture_output=True, text=True, timeout=600)
            print("%s: %s" % (log, (check.stdout + check.stderr).strip()))
            failed += check.returncode != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
