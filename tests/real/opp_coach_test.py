#!/usr/bin/env python3
"""Real matches against a coached opponent, one at a time.

usage: opp_coach_test.py --root ROOT --build BUILD --work DIR MODE
  opp-coach  scripts/real_match.sh with the opponents' coach: this project's
             coach by --opp-coach-conf (its type changes in the text log, its
             files in opp_coach/), then a coach started by --opp-coach-cmd
             (with SERVER_HOST, SERVER_PORT and TEAM_NAME); both matches on one
             --seed have the same player types; the first writes a compressed
             game log, which the summary reads; the arguments refused
  hosts      scripts/type_effect.sh plays a short paired match against the
             built-in coached opponent through GNU parallel with this machine
             (':') as its host, and its table says so

Exit status 0 passed, 1 failed, 77 skipped (no test peers, or no GNU parallel).
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_match_test import SKIPPED, fail, lines, peers_env, play  # noqa: E402


def player_types(path):
    """The (player_type ...) lines of a game log, plain or compressed."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="latin-1") as f:
        return [l for l in f if l.startswith("(player_type ")]


def refused(args, env):
    script = os.path.join(args.root, "scripts", "real_match.sh")
    a_file = os.path.join(args.work, "a-file")
    with open(a_file, "w") as f:
        f.write("x\n")
    cases = ((["--out", a_file], "names a file"), (["--timeout", "99999999999999999999"], "at most 604800"),
             (["--timeout", "604801"], "at most 604800"), (["--seed", "x"], "--seed must be"),
             (["--seed", "2147483648"], "--seed must be"),
             (["--opp-coach-conf", a_file, "--opp-coach-cmd", "true"], "not both"),
             (["--opp-coach-conf", "/nonexistent/coach.conf"], "no such file"))
    for options, message in cases:
        done = subprocess.run(["bash", script, "--cycles", "300"] + options, capture_output=True, text=True, env=env,
                              timeout=60)
        if done.returncode != 2 or message not in done.stderr:
            return fail("%s: status %d, %r" % (options, done.returncode, done.stderr))
    with open(a_file) as f:
        if f.read() != "x\n":
            return fail("the file named by --out was changed")
    return 0


def opp_coach(args, env):
    status = refused(args, env)
    if status:
        return status
    conf = os.path.join(args.work, "opponents.conf")
    with open(conf, "w") as f:
        f.write("export_stats on\nassign_types model\ntell_types on\n")
    status, run, output = play(args, env, "by-conf", "--cycles", "300", "--side", "r", "--seed", "4242",
                               "--opp-coach-conf", conf, "server::game_log_compression=6")
    if status != 0:
        return fail("the match with the opponents' coach: status %d\n%s" % (status, output), run)
    rcg = os.path.join(run, "match.rcg.gz")
    if not os.path.exists(rcg) or os.path.exists(os.path.join(run, "match.rcg")):
        return fail("no compressed game log alone", run)
    with gzip.open(rcg, "rt", encoding="latin-1") as f:
        teams = [l for l in f if l.startswith("(team ")][-1].rstrip(")\n").split()
    summary = "\n".join(lines(run, "summary.txt"))
    expected = "%s %s : %s %s, 300 of 300 cycles," % (teams[2], teams[4], teams[5], teams[3])
    if expected not in summary or "their coach's exit status 0" not in summary:
        return fail("the summary does not read the compressed log (%r)" % expected, run)
    opp_conf = lines(run, "opp_coach/coach.conf")
    if "team_name Opponent" not in opp_conf or not any(l.startswith("port ") for l in opp_conf):
        return fail("opp_coach/coach.conf: %s" % opp_conf, run)
    changes = [l for l in lines(run, "match.rcl") if "Recv Opponent_Coach: (change_player_type" in l]
    ours = [l for l in lines(run, "match.rcl") if "Recv Kolvado_Coach: (change_player_type" in l]
    if len(changes) < 10 or ours:
        return fail("the opponents' coach sent %d type changes, ours %d" % (len(changes), len(ours)), run)
    first_types = player_types(rcg)

    # A coach of one's own by its command: here this project's coach again,
    # given its settings from the environment the script sets.
    coach = os.path.join(os.path.abspath(args.build), "src", "core", "coach")
    cmd = ("printf 'server %s\\nport %s\\nteam_name %s\\nexport_stats off\\n' \"$SERVER_HOST\" \"$SERVER_PORT\" "
           "\"$TEAM_NAME\" > coach.conf && exec " + coach)
    place = os.path.join(args.work, "cmd-coach")
    shutil.rmtree(place, ignore_errors=True)
    os.makedirs(place)
    cmd = "cd %s && %s" % (place, cmd)
    status, run, output = play(args, env, "by-cmd", "--cycles", "300", "--seed", "4242", "--opp-coach-cmd", cmd)
    if status != 0:
        return fail("the match with the opponents' coach by its command: status %d\n%s" % (status, output), run)
    with open(os.path.join(place, "coach.conf")) as f:
        written = f.read()
    port = int(re.search(r"^port (\d+)$", written, re.M).group(1))
    players = int([l.split()[1] for l in lines(run, "coach/coach.conf") if l.startswith("port ")][-1]) - 2
    if "server 127.0.0.1\n" not in written or "team_name Opponent\n" not in written or port != players + 2:
        return fail("the command's environment: %r (players' port %d)" % (written, players), run)
    if not any("Recv Opponent_Coach: (eye on)" in l for l in lines(run, "match.rcl")):
        return fail("the coach of the command never spoke to the server", run)
    if not os.path.exists(os.path.join(run, "opp_coach", "coach.log")):
        return fail("no opp_coach/coach.log", run)
    second_types = player_types(os.path.join(run, "match.rcg"))
    if len(first_types) != 18 or first_types != second_types:
        return fail("one seed, other player types:\n%s\n%s" % ("".join(first_types), "".join(second_types)), run)
    return 0


def hosts(args, env):
    if shutil.which("parallel") is None:
        print("SKIPPED: no GNU parallel (scripts/install-deps.sh installs it)")
        return SKIPPED
    out = os.path.join(args.work, "experiment")
    shutil.rmtree(out, ignore_errors=True)
    hosts_file = os.path.join(args.work, "hosts")
    with open(hosts_file, "w") as f:
        f.write(":\n")
    command = ["bash", os.path.join(args.root, "scripts", "type_effect.sh"), "1", "--arms", "self,model",
               "--opponents", "coached", "--cycles", "300", "--jobs", "1", "--out", out, "--build", args.build,
               "--hosts", hosts_file]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    if done.returncode != 0:
        return fail("type_effect.sh --hosts: status %d\n%s%s" % (done.returncode, done.stdout, done.stderr))
    rows = lines(out, "results.csv")
    if rows[0] != "arm,match,side,our_goals,their_goals,reached,missed_cycles,seconds,folder,opponent,seed,cycles":
        return fail("results.csv header: %r" % rows[0])
    got = sorted(tuple(r.split(",")[i] for i in (0, 1, 2, 5, 8, 9, 10, 11)) for r in rows[1:])
    want = [("model", "0", "l", "1", "matches/coached/model-c300-0000", "coached", "1000", "300"),
            ("self", "0", "l", "1", "matches/coached/self-c300-0000", "coached", "1000", "300")]
    if got != want:
        return fail("results.csv rows: %s\n%s" % (got, done.stdout + done.stderr))
    if "1 pair (paired on the seed)" not in done.stdout or "against coached" not in done.stdout:
        return fail("the table: %s" % done.stdout)
    match = os.path.join(out, "matches", "coached", "model-c300-0000")
    if not lines(match, "opp_coach/coach.conf") or not os.path.exists(os.path.join(match, "match.rcg.gz")):
        return fail("the match's folder lacks the opponents' coach or its game log", match)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("mode", choices=("opp-coach", "hosts"))
    args = parser.parse_args()
    try:
        env_file, reason = peers_env(args.root)
    except RuntimeError as e:
        return fail(str(e))
    if env_file is None:
        print("SKIPPED: " + reason)
        return SKIPPED
    os.makedirs(args.work, exist_ok=True)
    env = dict(os.environ, PEERS_ENV=env_file)
    for name in ("RCSSSERVER", "SAMPLE_PLAYER", "SAMPLE_PLAYER_DIR"):
        env.pop(name, None)
    return opp_coach(args, env) if args.mode == "opp-coach" else hosts(args, env)


if __name__ == "__main__":
    sys.exit(main())
