#!/usr/bin/env python3
"""soak: one long fast practice match against the coach program, watched
from outside.

Checks that the coach's resident memory after the first thousand cycles
grows by no more than its event records need, that it holds as many file
descriptors at the end as after the start, and that it handled every view:
it answered every "(think)" the server sent: each follows a view in the
same step, and the coach reads its datagrams in order.

usage: soak.py --build BUILD_DIR [--cycles 60000] [--seed 7] [--work DIR]
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import practice  # noqa: E402

# Bytes one event record takes on the heap (the largest record, 112 bytes,
# plus the allocator's 16).
RECORD_BYTES = 128
# Room for what is not an event record: the pass log's stdio buffer and the
# allocator's own pages. Over the same seed the growth between cycle 1000 and
# the end is either about 55 KiB or, in about half the runs, one step of about
# 200 KiB more (seen up to 380 KiB in all), whatever the coach's own reserves:
# the room takes that step, and a leak of a few hundred bytes a cycle still
# shows over a whole match.
SLACK_KIB = 512


def count_lines(path, prefix):
    """Lines of a replay-format file whose message starts with prefix."""
    n = 0
    with open(path, errors="replace") as f:
        for line in f:
            tab = line.find("\t")
            message = line[tab + 1:] if tab >= 0 and line[:tab].isdigit() else line
            n += message.startswith(prefix)
    return n


def cycle_at(server_out, seconds):
    """The last cycle the server's progress lines named by then."""
    cycle = 0
    for t, line in server_out:
        if t > seconds:
            break
        if "cycle" in line:
            parts = line.replace(",", " ").split()
            for i, word in enumerate(parts[:-1]):
                if word == "cycle" and parts[i + 1].isdigit():
                    cycle = int(parts[i + 1])
    return cycle


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--cycles", type=int, default=60000)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--work", default=None)
    args = parser.parse_args(argv)
    if args.cycles < 2000:
        parser.error("--cycles must be at least 2000")

    work = args.work or tempfile.mkdtemp(prefix="coach-soak-")
    sent = os.path.join(work, "sent.txt")
    received = os.path.join(work, "received.txt")
    run = practice.run_match(args.build, work, args.seed, cycles=args.cycles, record=sent, sample_every=0.05,
                             timeout=1800.0, server_args=["--record-incoming", received])
    failures = []
    print("soak: %d cycles, seed %d, %.1f s; coach status %s, server status %s" %
          (args.cycles, args.seed, run.elapsed, run.coach_status, run.server_status))
    if run.coach_status != 0:
        failures.append("the coach ended with status %s" % run.coach_status)

    # Memory and descriptors, by the server's cycle at each sample.
    samples = [(cycle_at(run.server_out, t), rss, fds) for t, rss, fds in run.samples if rss is not None]
    playing = [s for s in samples if s[0] > 0]
    after_start = [s for s in playing if s[0] >= 1000]
    if not after_start:
        failures.append("no sample after cycle 1000 (%d samples)" % len(samples))
    else:
        first, last = after_start[0], after_start[-1]
        peak = max(s[1] for s in after_start)
        # The records kept: every pass in its sender's list and a copy of
        # each completed one, every dribble, every shot (the ground truth's
        # count: the report does not give missed shots).
        _, truth_counters, _ = practice.read_truth(run.truth_path)
        report = run.report.get("ours", {}), run.report.get("theirs", {})
        records = sum(r.get("Pass count", 0) + r.get("Success_pass_count", 0) + r.get("dribble count", 0)
                      for r in report)
        records += sum(c.get("shots", 0) for c in truth_counters.values())
        allowed = records * RECORD_BYTES // 1024 + SLACK_KIB
        growth = peak - first[1]
        print("memory: VmRSS %d KiB at cycle %d, %d KiB at cycle %d, peak %d KiB after cycle 1000; "
              "growth %d KiB; event records about %d (%d KiB allowed with the slack); VmHWM %s KiB" %
              (first[1], first[0], last[1], last[0], peak, growth, records, allowed, run.peak_hwm_kib))
        if growth > allowed:
            failures.append("memory grew by %d KiB, more than the %d KiB the event records explain" %
                            (growth, allowed))
        fds = sorted(set(s[2] for s in playing))
        print("descriptors: %s open while playing (first sample %d, last %d)" %
              (fds, playing[0][2], playing[-1][2]))
        if playing[-1][2] > playing[0][2]:
            failures.append("open descriptors went from %d to %d" % (playing[0][2], playing[-1][2]))

    thinks = count_lines(sent, "(think)")
    views = count_lines(sent, "(see_global ")
    dones = count_lines(received, "(done)")
    print("views: %d global views and %d \"(think)\" sent, %d \"(done)\" received" % (views, thinks, dones))
    if dones != thinks:
        failures.append("%d \"(think)\" sent but %d \"(done)\" came back" % (thinks, dones))
    our_side, counters, _ = practice.read_truth(run.truth_path)
    their_side = "r" if our_side == "l" else "l"
    for team, side in (("ours", our_side), ("theirs", their_side)):
        coach = run.report.get(team, {}).get("cycles have ball")
        truth = counters[side].get("cycles_have_ball")
        print("cycles with the ball, %s: coach %s, truth %s (a figure of the statistics, shown for scale)" %
              (team, coach, truth))

    for name in (sent, received):
        if os.path.exists(name):
            os.remove(name)
    if failures:
        print("soak FAILED:\n  " + "\n  ".join(failures))
        print("files in %s" % work)
        return 1
    print("soak passed")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
