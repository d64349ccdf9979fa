"""Runs one fast practice match against the real coach program and reads what
both left behind: the coach's report and pass log, the practice server's
ground truth, the coach's peak memory. Shared by the accuracy, soak and
benchmark commands.

    run = run_match(build_dir, work_dir, seed=3)
    run.coach_status, run.peak_hwm_kib, run.report["ours"]["Pass count"]
"""

import csv
import os
import signal
import subprocess
import threading
import time

# Names of the report's counters, as the coach prints them.
REPORT_COUNTERS = (
    "Pass count",
    "Success_pass_count",
    "Caught shoot count",
    "goaled shoot count",
    "dribble count",
    "kickabled",
    "kickabled_w_kick",
    "cycles have ball",
)


class Match_Run:
    """What one match left: paths, statuses, report, samples."""

    def __init__(self, work_dir):
        self.work_dir = work_dir
        self.coach_status = None
        self.server_status = None
        self.peak_rss_kib = None  # ru_maxrss: an upper bound (see run_match)
        self.peak_hwm_kib = None  # VmHWM, the last reading before the end
        self.elapsed = None
        self.coach_out = ""
        self.coach_err = ""
        self.server_out = []  # (seconds since start, line)
        self.samples = []  # (seconds since start, VmRSS KiB, open fds)
        self.report = {}
        self.truth_path = os.path.join(work_dir, "truth.csv")
        self.pass_log_path = os.path.join(work_dir, "datacomp", "coachlog")


def parse_report(text):
    """The two counter blocks of the coach's report: {"ours": {...}, "theirs": {...}}."""
    report = {}
    block = None
    for line in text.splitlines():
        if line.startswith("Teammates:"):
            block = report.setdefault("ours", {})
        elif line.startswith("Opponents:"):
            block = report.setdefault("theirs", {})
        elif block is not None and line.startswith("  ") and ":" in line:
            name, _, value = line.strip().partition(":")
            if name in REPORT_COUNTERS:
                block[name] = int(value.strip())
    return report


def read_proc(pid):
    """(VmRSS KiB, VmHWM KiB, open descriptors) of a running process, or None."""
    try:
        rss = hwm = None
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
                elif line.startswith("VmHWM:"):
                    hwm = int(line.split()[1])
        fds = len(os.listdir("/proc/%d/fd" % pid))
        return rss, hwm, fds
    except (OSError, ValueError):
        return None


def run_match(build_dir, work_dir, seed, cycles=None, record=None, sample_every=None, timeout=600.0,
              server_args=()):
    """Plays one fast match with the given seed in work_dir (made if needed)."""
    build_dir = os.path.abspath(build_dir)
    work_dir = os.path.abspath(work_dir)
    os.makedirs(os.path.join(work_dir, "datacomp"), exist_ok=True)
    run = Match_Run(work_dir)
    server_bin = os.path.join(build_dir, "tools", "practice_server", "practice_server")
    coach_bin = os.path.join(build_dir, "src", "core", "coach")
    for program in (server_bin, coach_bin):
        if not os.access(program, os.X_OK):
            raise RuntimeError("%s is not built" % program)

    args = [server_bin, "--fast", "--seed", str(seed), "--coach-port", "0", "--trainer-port", "0",
            "--truth", run.truth_path, "--players-log", os.path.join(work_dir, "players.log"),
            "--connect-timeout", "30"]
    if cycles is not None:
        args += ["--cycles", str(cycles), "--progress"]
    if record is not None:
        args += ["--record", record]
    args += list(server_args)
    start = time.monotonic()
    server_err_path = os.path.join(work_dir, "practice_server.err")
    with open(server_err_path, "w") as server_err:
        server = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=server_err, text=True, cwd=work_dir)
    first = server.stdout.readline()
    run.server_out.append((0.0, first.rstrip("\n")))
    try:
        port = int(first.split("coach port ")[1].split(",")[0])
    except (IndexError, ValueError):
        server.kill()
        server.wait()
        with open(server_err_path) as f:
            raise RuntimeError("practice_server did not say its port: %r %s" % (first, f.read()))

    def read_server():
        for line in server.stdout:
            run.server_out.append((time.monotonic() - start, line.rstrip("\n")))

    reader = threading.Thread(target=read_server, daemon=True)
    reader.start()

    with open(os.path.join(work_dir, "coach.conf"), "w") as conf:
        # The classic estimator, whose figures these practice matches measure.
        conf.write("server 127.0.0.1\nport %d\nexport_stats on\nstatistics_mode classic\n" % port)
    out_path = os.path.join(work_dir, "coach.out")
    err_path = os.path.join(work_dir, "coach.err")
    with open(out_path, "w") as out, open(err_path, "w") as err:
        coach = subprocess.Popen([coach_bin], stdout=out, stderr=err, cwd=work_dir)
    deadline = start + timeout
    rusage = None
    while True:
        pid, status, usage = os.wait4(coach.pid, os.WNOHANG)
        if pid != 0:
            rusage = usage
            run.coach_status = os.waitstatus_to_exitcode(status)
            coach.returncode = run.coach_status
            break
        got = read_proc(coach.pid)
        if got is not None:
            # The coach's own high-water mark; ru_maxrss below also counts
            # the forked copy of this Python process before the exec.
            if got[1] is not None:
                run.peak_hwm_kib = max(run.peak_hwm_kib or 0, got[1])
            if sample_every is not None:
                run.samples.append((time.monotonic() - start, got[0], got[2]))
        if time.monotonic() > deadline:
            coach.send_signal(signal.SIGKILL)
            coach.wait()
            run.coach_status = None
            break
        time.sleep(sample_every if sample_every is not None else 0.01)
    run.elapsed = time.monotonic() - start
    if rusage is not None:
        run.peak_rss_kib = rusage.ru_maxrss  # KiB on Linux
    try:
        run.server_status = server.wait(timeout=30)
    except subprocess.TimeoutExpired:
        server.kill()
        run.server_status = server.wait()
    reader.join(timeout=5)
    with open(out_path) as out:
        run.coach_out = out.read()
    with open(err_path) as err:
        run.coach_err = err.read()
    run.report = parse_report(run.coach_out)
    return run


def read_truth(path, team="Kolvado"):
    """The ground truth: (our side letter, team counters by side, true passes).

    counters[side][name] -> int; passes: dicts with start, side, sender,
    receiver_side, receiver, outcome, end."""
    our_side = None
    counters = {"l": {}, "r": {}}
    passes = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            event = row["event"]
            if event == "team" and row["detail"] == team:
                our_side = row["side"]
            elif event == "counter" and row["unum"] == "":
                counters[row["side"]][row["detail"]] = int(row["value"])
            elif event == "pass":
                passes.append({
                    "start": int(row["cycle"]),
                    "side": row["side"],
                    "sender": int(row["unum"]),
                    "receiver_side": row["other_side"],
                    "receiver": int(row["other_unum"]) if row["other_unum"] else 0,
                    "outcome": row["detail"],
                    "end": int(row["value"]) if row["value"] else None,
                })
    return our_side, counters, passes


def read_pass_log(path):
    """The coach's pass log: [(cycle, success)]."""
    lines = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                lines.append((int(parts[0]), parts[1] == "1"))
    return lines


def main(argv):
    """One match from the command line: the coach's status, peak memory and time."""
    import argparse
    parser = argparse.ArgumentParser(description="Plays one fast practice match against the coach.")
    parser.add_argument("--build", required=True)
    parser.add_argument("--seed", type=int, default=4)
    parser.add_argument("--cycles", type=int, default=None)
    parser.add_argument("--work", default=None)
    args = parser.parse_args(argv)
    import tempfile
    work = args.work or tempfile.mkdtemp(prefix="coach-match-")
    run = run_match(args.build, work, args.seed, cycles=args.cycles)
    print("match seed %d: coach status %s, %.2f s; coach peak resident memory VmHWM %s KiB "
          "(ru_maxrss %s KiB, which also counts the launcher's copy before the exec); files in %s" %
          (args.seed, run.coach_status, run.elapsed, run.peak_hwm_kib, run.peak_rss_kib, work))
    return 0 if run.coach_status == 0 else 1


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv[1:]))
