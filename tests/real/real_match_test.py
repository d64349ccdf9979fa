#!/usr/bin/env python3
"""Real matches: the coach against the simulator's own server and its sample
players, played by scripts/real_match.sh, judged from the server's logs.

usage: real_match_test.py --root ROOT --build BUILD --work DIR MODE
  peers     build (or check) the test peers once, before the other modes
  whole     a whole match: its end reached, the coach's status 0, every
            (think) answered, no error reply, every advice delivered, the
            report and the pass log written; a match without a goal against
            us is played again, so that the advice is always exercised
  exact     the same with statistics_mode exact: the coach inits with client
            version 14 and its summary says the exact mode made it
  world     the world as the coach read it from each view equals the game
            log's show of that step (our team on the right)
  team-cmd  our team started by a user's start command
  ports     the ports taken, bad arguments
  interrupt Ctrl-C in the middle of a match stops every process
  types     the coach's choice of our players' types took effect from the
            first show of the game log to the last, as the coach recorded
            it: by the model on the right side, by the naive rule on the
            left (the goalie's type then the server's own)
  pt        assign_types on against opponents of random types: the opponents'
            types found as the game log has them, told to our players in the
            freeform pt message, delivered and read by them without complaint
            (the opponents' coach says a malformed pt to its own players, whose
            complaints show that such a fault would be seen)

Exit status 0 passed, 1 failed, 77 skipped (the test peers are not there).
"""

import argparse
import collections
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

SKIPPED = 77


def fail(message, run=None):
    print("FAIL: " + message)
    if run is not None:
        for name in ("summary.txt", "coach/coach.err", "server.err"):
            path = os.path.join(run, name)
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    print("---- %s (end)\n%s" % (name, f.read()[-3000:]))
    return 1


def peers_env(root):
    """The test peers' env.sh, or None with the reason when they are not there."""
    given = os.environ.get("PEERS_ENV")
    if given:
        if not os.path.isfile(given):
            raise RuntimeError("PEERS_ENV names no file: " + given)
        return given, None
    script = os.path.normpath(os.path.join(root, "..", "shared", "peers", "build.sh"))
    if not os.path.isfile(script):
        return None, "no test peers: neither ../shared/peers beside the project nor PEERS_ENV=path/to/env.sh"
    build = subprocess.run(["bash", script], capture_output=True, text=True, timeout=1500)
    if build.returncode != 0 or not build.stdout.strip():
        raise RuntimeError("the test peers' build failed:\n" + build.stderr[-3000:])
    return build.stdout.strip().splitlines()[-1], None


def lines(run, name):
    path = os.path.join(run, name)
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return f.read().splitlines()


def play(args, env, name, *options):
    """Runs scripts/real_match.sh into WORK/NAME; returns (status, run folder, output)."""
    run = os.path.join(args.work, name)
    shutil.rmtree(run, ignore_errors=True)
    command = ["bash", os.path.join(args.root, "scripts", "real_match.sh"), "--port", "auto", "--out", run,
               "--build", args.build, "--quiet"] + list(options)
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=1200)
    return done.returncode, run, done.stdout + done.stderr


def team_line(run):
    """The game log's last (team T LEFT RIGHT SCORE_L SCORE_R) line, split."""
    teams = [l for l in lines(run, "match.rcg") if l.startswith("(team ")]
    return teams[-1].rstrip(")").split() if teams else None


def coach_steps(run, team):
    """From the text log: the coach's (done) count, the steps after its (eye
    on) in which it sent none, the cycles of its says, and the cycles of those
    the game log records (it leaves out what is said in before_kick_off, as
    at half time, and in time_over)."""
    prefix = "Recv %s_Coach: " % team
    eye = None
    steps, answered, said, recorded = set(), set(), [], []
    done = 0
    mode = "before_kick_off"
    for line in lines(run, "match.rcl"):
        stamp, _, text = line.partition("\t")
        if text.startswith("(referee "):
            mode = text[len("(referee "):].rstrip(")")
        if text.startswith(prefix):
            command = text[len(prefix):]
            if command.startswith("(eye on)") and eye is None:
                eye = stamp
            elif command.startswith("(done)"):
                done += 1
                answered.add(stamp)
            elif command.startswith("(say "):
                said.append(int(stamp.split(",")[0]))
                if mode not in ("before_kick_off", "time_over"):
                    recorded.append(said[-1])
        if eye is not None and stamp != eye and text.startswith("Recv ") and "(done)" in text:
            steps.add(stamp)
    return done, sorted(steps - answered), said, recorded, eye


def whole(args, env, *options):
    cycles = 6000
    for attempt in range(1, 4):
        status, run, output = play(args, env, "match%d" % attempt, "--cycles", str(cycles), *options)
        print(output)
        if status != 0:
            return fail("real_match.sh ended with %d" % status, run)
        shows = [l for l in lines(run, "match.rcg") if l.startswith("(show ")]
        if not shows or int(shows[-1].split()[1]) != cycles:
            return fail("the game log does not end at cycle %d" % cycles, run)
        if not any(l.startswith("(playmode ") and "time_over" in l for l in lines(run, "match.rcg")):
            return fail("no time_over in the game log", run)
        if "Score:" not in "\n".join(lines(run, "server.out")):
            return fail("the server printed no score", run)
        replies = [l for l in lines(run, "coach/coach.err") if "(error" in l or "(warning" in l]
        missed = [l for l in lines(run, "server.err") if l.startswith("Someone missed a cycle")]
        if missed:
            return fail("the server waited in vain: %s" % missed[:3], run)
        done, unanswered, said, recorded, eye = coach_steps(run, "Kolvado")
        if eye is None or done < cycles:
            return fail("the coach sent (eye on) %s and %d (done)" % (eye, done), run)
        if unanswered:
            return fail("steps without the coach's (done): %s" % unanswered[:10], run)
        views = len(lines(run, "coach/datacomp/world.txt"))
        if views < done:
            return fail("%d views read, fewer than the %d (think) answered" % (views, done), run)
        delivered = [l for l in lines(run, "match.rcg") if l.startswith("(msg ") and "(online_coach_left " in l]
        before_end = [c for c in recorded if c < cycles]
        # A player may take a set play in the very step in which the coach
        # speaks on the view of the stopped play: the server then counts
        # the batch as said in play_on, where each kind of message is allowed
        # once per 300 cycles, and refuses the rest. Only these refusals are
        # accepted, and only as many as the coach said in such steps.
        resumed = {int(l.split()[1]) - 1 for l in lines(run, "match.rcg") if l.startswith("(playmode ")
                   and l.split()[2].startswith("play_on")}
        racing = len([c for c in before_end if c in resumed])
        refused = [l for l in replies if re.search(r"\(error said_too_many_[a-z]+_messages\)", l)]
        if len(refused) != len(replies):
            return fail("error replies to the coach: %s" % [l for l in replies if l not in refused][:5], run)
        if len(refused) > racing:
            return fail("%d says refused, more than the %d said as play resumed" % (len(refused), racing), run)
        # Accepted in play_on, a message reaches the players 50 cycles
        # later; one said as play resumed in the last 50 cycles is accepted
        # but never delivered, because the match ends first.
        late = len([c for c in before_end if resumed & {c - 1, c, c + 1} and c + 50 > cycles])
        if len(delivered) + len(refused) + late < len(before_end) or len(delivered) > len(said):
            return fail("%d advice messages said (%d before cycle %d), %d delivered, %d refused"
                        % (len(said), len(before_end), cycles, len(delivered), len(refused)), run)
        out = "\n".join(lines(run, "coach/coach.out"))
        if "Logging SBE information" not in out or "Shutting down the Coach..." not in out:
            return fail("no report in the coach's output", run)
        if not lines(run, "coach/datacomp/coachlog"):
            return fail("the pass log is empty", run)
        for name in ("coach/datacomp/events.csv", "coach/datacomp/summary.json", "match_report.html"):
            if not os.path.exists(os.path.join(run, name)):
                return fail("no " + name, run)
        if options and not exact_mode_seen(run):
            return fail("no init of client version 14, or a summary without the exact mode", run)
        teams = team_line(run)
        ours = 0 if teams[2] == "Kolvado" else 1
        against = int(teams[5 - ours])
        called = advice_called_for(run, ours, int(teams[4 + ours]), against)
        print("match %d: %d goals against us, %d advice messages said, %d delivered, %d refused as play resumed"
              % (attempt, against, len(said), len(delivered), len(refused)))
        if said:
            return 0
        if called:
            return fail("the score called for advice (%s) and none was said" % called, run)
    return fail("three matches whose score called for no advice: the advice was never exercised")


def advice_called_for(run, ours, our_score, their_score):
    """Why the match's score certainly called for advice, or None. The coach
    answers a goal difference that fell below the one it last acted on, and
    speaks at every stoppage after cycle 5000 while the score is not level
    (time_up is one). A goal against us after our own first goal may only
    level the score it never acted on, which calls for nothing."""
    goals = [l.split()[2] for l in lines(run, "match.rcg") if l.startswith("(playmode ")
             and re.match(r"goal_[lr]\)?$", l.split()[2].rstrip(")"))]
    if goals and goals[0].startswith("goal_" + "lr"[1 - ours]):
        return "the first goal was against us"
    if our_score != their_score:
        return "the score is not level at the end"
    return None


def exact_mode_seen(run):
    inits = [l for l in lines(run, "match.rcl") if "Recv Kolvado_Coach: (init " in l]
    summary = "\n".join(lines(run, "coach/datacomp/summary.json"))
    return (len(inits) == 1 and inits[0].endswith("(init Kolvado (version 14))")
            and '"statistics_mode": "exact"' in summary)


def exact(args, env):
    conf = os.path.join(args.work, "exact.conf")
    with open(conf, "w") as f:
        f.write("export_stats on\nstatistics_mode exact\n")
    return whole(args, env, "--coach-conf", conf)


def world(args, env):
    status, run, output = play(args, env, "world", "--cycles", "600", "--side", "r")
    print(output)
    if status != 0:
        return fail("real_match.sh ended with %d" % status, run)
    # The shows: "(show T ((b) X Y VX VY) ((l 1) TYPE STATE X Y VX VY BODY NECK ...".
    shows = collections.defaultdict(list)
    item = re.compile(r"\(\((b|[lr] \d+)\) ([^()]*)")
    for line in lines(run, "match.rcg"):
        if line.startswith("(show "):
            objects = {}
            for m in item.finditer(line):
                numbers = m.group(2).split()
                key = m.group(1).replace(" ", "")
                objects[key] = [float(x) for x in (numbers[:4] if key == "b" else numbers[2:8])]
            shows[int(line.split()[1])].append(objects)
    # The coach's dump: "T b X Y VX VY l1 X Y VX VY BODY NECK ... r11 ..." ("-": not seen).
    views = collections.defaultdict(list)
    for line in lines(run, "coach/datacomp/world.txt"):
        words = line.split()
        objects, i = {}, 1
        while i < len(words):
            if words[i + 1] == "-":
                objects[words[i]] = None
                i += 2
                continue
            n = 4 if words[i] == "b" else 6
            objects[words[i]] = [float(x) for x in words[i + 1:i + 1 + n]]
            i += 1 + n
        views[int(words[0])].append(objects)
    # Steps of a standing clock repeat their cycle: only cycles with one
    # show and one view are paired.
    compared, wrong = 0, []
    for cycle, seen in sorted(shows.items()):
        if len(seen) != 1 or len(views.get(cycle, ())) != 1:
            continue
        compared += 1
        show, view = seen[0], views[cycle][0]
        if len(show) != 23:
            wrong.append("cycle %d: the show holds %d objects" % (cycle, len(show)))
        for key, truth in show.items():
            read = view.get(key)
            if read is None:
                wrong.append("cycle %d: %s not read" % (cycle, key))
                continue
            for j, (a, b) in enumerate(zip(truth, read)):
                if j < 4:
                    bad = abs(a - b) > 1e-4  # the log's 4 decimals
                else:
                    turn = abs(a - b) % 360  # the view's whole degrees
                    bad = min(turn, 360 - turn) > 0.5 + 1e-3
                if bad:
                    wrong.append("cycle %d: %s number %d is %r in the view, %r in the log" % (cycle, key, j, b, a))
    print("%d cycles compared, %d differences" % (compared, len(wrong)))
    if wrong:
        return fail("the world as read differs from the game log:\n  " + "\n  ".join(wrong[:20]), run)
    if compared < 400:
        return fail("only %d cycles could be paired" % compared, run)
    return 0


def again(args, env):
    """The same run folder twice, the second match without the export: its
    folder holds none of the first match's files."""
    status, run, output = play(args, env, "again", "--cycles", "100")
    if status != 0 or not os.path.exists(os.path.join(run, "match_report.html")):
        return fail("the first match (status %d) left no page:\n%s" % (status, output), run)
    conf = os.path.join(args.work, "no-export.conf")
    with open(conf, "w") as f:
        f.write("export_stats off\n")
    command = ["bash", os.path.join(args.root, "scripts", "real_match.sh"), "--port", "auto", "--out", run,
               "--build", args.build, "--quiet", "--cycles", "100", "--coach-conf", conf]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    if done.returncode != 0:
        return fail("the second match ended with %d:\n%s" % (done.returncode, done.stdout + done.stderr), run)
    left = [name for name in ("match_report.html", "coach/datacomp/match_report.html", "coach/datacomp/events.csv",
                              "coach/datacomp/summary.json")
            if os.path.exists(os.path.join(run, name))]
    if left:
        return fail("the second match's folder holds the first match's %s" % ", ".join(left), run)
    if not os.path.exists(os.path.join(run, "match.rcg")):
        return fail("the second match wrote no game log", run)
    return 0


def team_cmd(args, env, env_file):
    folder = os.path.join(args.work, "my team")
    os.makedirs(folder, exist_ok=True)
    start = os.path.join(folder, "start.sh")
    with open(start, "w") as f:
        f.write('#!/bin/sh\n# A team\'s start script: eleven players of MyTeam, then it waits for them.\n'
                '. "$1"\n'
                'test -f ./here || exit 3\n'
                'cd "$SAMPLE_PLAYER_DIR"\n'
                'for i in 1 2 3 4 5 6 7 8 9 10 11; do\n'
                '  g=; [ "$i" = 1 ] && g=-g\n'
                '  "$SAMPLE_PLAYER" --player-config player.conf --config_dir formations-dt \\\n'
                '    -h "$SERVER_HOST" -p "$SERVER_PORT" -t MyTeam $g > /dev/null 2>&1 &\n'
                '  sleep 0.1\n'
                'done\n'
                'wait\n')
    os.chmod(start, 0o755)
    open(os.path.join(folder, "here"), "w").close()
    status, run, output = play(args, env, "team_cmd", "--cycles", "600", "--team-cmd",
                               "'%s' '%s'" % (start, env_file))
    print(output)
    if status != 0:
        return fail("real_match.sh ended with %d" % status, run)
    if "team_name MyTeam" not in lines(run, "coach/coach.conf"):
        return fail("the coach was not given the team's name", run)
    if not any("Recv MyTeam_Coach: (init MyTeam (version" in l for l in lines(run, "match.rcl")):
        return fail("the coach did not join MyTeam", run)
    teams = team_line(run)
    if teams is None or teams[2] != "MyTeam":
        return fail("MyTeam did not play on the left: %s" % teams, run)
    done, unanswered, _, _, _ = coach_steps(run, "MyTeam")
    if unanswered or done < 600:
        return fail("%d (done), steps without one: %s" % (done, unanswered[:10]), run)
    return 0


def ports(args, env):
    script = os.path.join(args.root, "scripts", "real_match.sh")
    # Hold a free triple, then ask for it.
    held = []
    for base in range(23000, 60000, 97):
        try:
            for port in (base, base + 1, base + 2):
                s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                held.append(s)
                s.bind(("0.0.0.0", port))
            break
        except OSError:
            for s in held:
                s.close()
            held = []
    run = os.path.join(args.work, "taken")
    done = subprocess.run(["bash", script, "--port", str(base), "--cycles", "600", "--out", run, "--build",
                           args.build, "--quiet"], capture_output=True, text=True, env=env, timeout=300)
    if done.returncode != 2 or "ports %d to %d are taken" % (base, base + 2) not in done.stderr:
        return fail("taken ports: status %d, %r" % (done.returncode, done.stderr))
    if os.path.exists(os.path.join(run, "server.out")):
        return fail("a server was started on taken ports")
    for s in held:
        s.close()
    cases = ((["--cycles", "605"], "multiple of 10"), (["--side", "x"], "l or r"), (["--port", "x"], "port"),
             (["--frobnicate"], "unknown argument"), (["--coach-conf", "/nonexistent/coach.conf"], "no such file"))
    for options, message in cases:
        done = subprocess.run(["bash", script] + options, capture_output=True, text=True, env=env, timeout=60)
        if done.returncode != 2 or message not in done.stderr:
            return fail("%s: status %d, %r" % (options, done.returncode, done.stderr))
    return 0


def processes_of(port, folder):
    """Pids of the processes of a match on port: the server and the players
    (by their command lines) and the coach (working in folder/coach)."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = f.read().split(b"\0")
            cwd = os.readlink("/proc/%s/cwd" % pid)
        except OSError:
            continue
        if (b"server::port=%d" % port in words or (b"-p" in words and b"%d" % port in words)
                or cwd == os.path.join(folder, "coach")):
            found.append(int(pid))
    return found


def interrupt(args, env):
    run = os.path.join(args.work, "interrupted")
    shutil.rmtree(run, ignore_errors=True)
    script = subprocess.Popen(["bash", os.path.join(args.root, "scripts", "real_match.sh"), "--port", "auto",
                               "--out", run, "--build", args.build, "--cycles", "600", "--quiet"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    # Once the coach runs, every kind of process is up.
    conf = os.path.join(run, "coach", "coach.conf")
    end = time.time() + 60
    while time.time() < end and script.poll() is None and not os.path.exists(os.path.join(run, "coach", "coach.out")):
        time.sleep(0.1)
    time.sleep(2)
    if script.poll() is not None:
        return fail("the match ended before it could be stopped: %s" % script.communicate()[1], run)
    port = int([l.split()[1] for l in lines(run, "coach/coach.conf") if l.startswith("port ")][-1]) - 2
    running = processes_of(port, run)
    script.send_signal(signal.SIGINT)
    try:
        out, err = script.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        script.kill()
        return fail("the script did not end within 30 s of Ctrl-C", run)
    if script.returncode != 130 or "stopped" not in err:
        return fail("status %d after Ctrl-C: %r" % (script.returncode, err), run)
    if len(running) < 23:
        return fail("only %d processes of the match were found running: %s" % (len(running), running), run)
    time.sleep(0.5)
    left = processes_of(port, run)
    if left:
        return fail("still running after Ctrl-C: %s" % left, run)
    if not os.path.exists(conf) or not os.path.exists(os.path.join(run, "match.rcg")):
        return fail("the run folder lost its files", run)
    return 0


def show_types(run, side):
    """Each show's types of our side's players: {cycle: {unum: type}}."""
    item = re.compile(r"\(\(%s (\d+)\) (\d+) " % side)
    return {int(l.split()[1]): {int(m.group(1)): int(m.group(2)) for m in item.finditer(l)}
            for l in lines(run, "match.rcg") if l.startswith("(show ")}


def types(args, env):
    import json
    checks = (("model", "r", "assign_types model\nstatistics_mode exact\n"), ("naive", "l", "assign_types naive\n"))
    for name, side, settings in checks:
        conf = os.path.join(args.work, name + ".conf")
        with open(conf, "w") as f:
            f.write("export_stats on\n" + settings)
        status, run, output = play(args, env, name, "--cycles", "400", "--side", side, "--coach-conf", conf)
        print(output)
        if status != 0:
            return fail("real_match.sh ended with %d" % status, run)
        path = os.path.join(run, "coach", "datacomp", "our_types.json")
        if not os.path.exists(path):
            return fail("no our_types.json", run)
        with open(path) as f:
            record = json.load(f)
        if record["rule"] != name or record["outcome"] != "chosen":
            return fail("the record says %s / %s" % (record["rule"], record["outcome"]), run)
        chosen = {p["unum"]: p["type"] for p in record["players"]}
        if sorted(chosen) != list(range(1, 12)) or len(set(chosen.values())) != 11 or -1 in chosen.values():
            return fail("not eleven distinct types: %s" % chosen, run)
        changes = record["changes"]
        ours = [c for c in changes if c["by"] == "coach"]
        if len(ours) != (11 if name == "model" else 10) or any(c["result"] != "ok" for c in ours):
            return fail("the coach's changes: %s" % ours, run)
        if name == "naive":
            # The goalie is left to the server, which gives him the lowest
            # type the field players left free.
            goalie = [c for c in changes if c["by"] == "server"]
            free = min(set(range(18)) - {c["type"] for c in ours})
            if len(goalie) != 1 or goalie[0]["unum"] != 1 or goalie[0]["type"] != free:
                return fail("the server's own change: %s, lowest free type %d" % (goalie, free), run)
        replies = [l for l in lines(run, "coach/coach.err") if "(error" in l or "(warning" in l]
        if replies:
            return fail("refusals: %s" % replies[:5], run)
        shows = show_types(run, side)
        if not shows or min(shows) != 1:
            return fail("no show of cycle 1 in the game log", run)
        wrong = ["cycle %d: %s" % (c, t) for c, t in sorted(shows.items()) if t != chosen]
        if wrong:
            return fail("%d of %d shows differ from the record %s: %s" % (len(wrong), len(shows), chosen, wrong[:3]),
                        run)
        print("%s on side %s: the types %s in all %d shows" % (name, side, chosen, len(shows)))
    return 0


# What a sample player prints when it cannot read a pt message.
PT_COMPLAINT = "illegal message"


def pt_message(args, env):
    conf = os.path.join(args.work, "pt.conf")
    with open(conf, "w") as f:
        f.write("export_stats on\nassign_types on\ntell_types on\n")
    run = os.path.join(args.work, "pt")
    team = os.path.join(args.root, "tools", "accuracy", "random_types_team.sh")
    opponents = "%s 5 %s --say '(pt ABC)'" % (team, os.path.join(run, "random_coach.json"))
    status, run, output = play(args, env, "pt", "--cycles", "1000", "--coach-conf", conf, "--opp-cmd", opponents)
    print(output)
    if status != 0:
        return fail("real_match.sh ended with %d" % status, run)
    # The truth: the opponents' (right side) types in the last show.
    shows = [l for l in lines(run, "match.rcg") if l.startswith("(show ")]
    if not shows:
        return fail("no show in the game log", run)
    truth = {int(u): int(t) for u, t in re.findall(r"\(\(r (\d+)\) (\d+) ", shows[-1])}
    expected = "".join(chr(ord("A") + truth[u]) for u in range(1, 12))
    if len(set(truth.values())) != 11:
        return fail("the opponents do not play eleven distinct types: %s" % truth, run)
    # The pt messages said, and those said where the game log records them
    # (it leaves out what is said in before_kick_off and time_over).
    said, recordable, mode = [], 0, "before_kick_off"
    for line in lines(run, "match.rcl"):
        text = line.partition("\t")[2]
        if text.startswith("(referee "):
            mode = text[len("(referee "):].rstrip(")")
        elif text.startswith("Recv Kolvado_Coach: (say (freeform "):
            said.append(text)
            recordable += 0 if mode in ("before_kick_off", "time_over") else 1
    texts = [re.search(r'\(pt ([A-Z-]{11})\)', l) for l in said]
    if not said or None in texts:
        return fail("no pt message, or one of another shape: %s" % said[:5], run)
    told = [m.group(1) for m in texts]
    for text in told:
        if any(c != "-" and c != e for c, e in zip(text, expected)):
            return fail("told %s, the game log has %s" % (text, expected), run)
    if told[-1] != expected:
        return fail("last told %s, the game log has %s" % (told[-1], expected), run)
    refused = [l for l in lines(run, "coach/coach.err") if "freeform" in l]
    if refused:
        return fail("freeform refused: %s" % refused[:3], run)
    delivered = [l for l in lines(run, "match.rcg")
                 if l.startswith("(msg ") and re.search(r'\(online_coach_left \d+ \(freeform "\(pt [A-Z-]{11}\)"\)\)', l)]
    if len(delivered) < recordable or len(delivered) > len(said):
        return fail("%d pt messages said (%d where the game log records them), %d delivered"
                    % (len(said), recordable, len(delivered)), run)
    complaints = [l for name in sorted(os.listdir(os.path.join(run, "players")))
                  for l in lines(run, os.path.join("players", name)) if PT_COMPLAINT in l]
    if complaints:
        return fail("our players could not read the pt message: %s" % complaints[:3], run)
    theirs = [l for i in range(1, 12) for l in lines(run, "random_coach.json.player-%d.log" % i) if PT_COMPLAINT in l]
    if len(theirs) < 11:
        return fail("the opponents' players complained %d times of a malformed pt message, not 11" % len(theirs), run)
    summary = "\n".join(lines(run, "coach/datacomp/opponent_types.json"))
    if '"known": 11' not in summary:
        return fail("the opponents' types are not all known in opponent_types.json", run)
    print("pt messages: %d said, %d delivered, last %s; the game log has %s" % (len(said), len(delivered), told[-1],
                                                                            expected))
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("mode", choices=("peers", "whole", "exact", "world", "again", "team-cmd", "ports", "interrupt",
                                         "types", "pt"))
    args = parser.parse_args()
    try:
        env_file, reason = peers_env(args.root)
    except RuntimeError as e:
        return fail(str(e))
    if env_file is None:
        print("SKIPPED: " + reason)
        return 0 if args.mode == "peers" else SKIPPED
    if args.mode == "peers":
        print("test peers: " + env_file)
        return 0
    os.makedirs(args.work, exist_ok=True)
    env = dict(os.environ, PEERS_ENV=env_file)
    for name in ("RCSSSERVER", "SAMPLE_PLAYER", "SAMPLE_PLAYER_DIR"):
        env.pop(name, None)
    if args.mode == "whole":
        return whole(args, env)
    if args.mode == "exact":
        return exact(args, env)
    if args.mode == "world":
        return world(args, env)
    if args.mode == "again":
        return again(args, env)
    if args.mode == "team-cmd":
        return team_cmd(args, env, env_file)
    if args.mode == "interrupt":
        return interrupt(args, env)
    if args.mode == "types":
        return types(args, env)
    if args.mode == "pt":
        return pt_message(args, env)
    return ports(args, env)


if __name__ == "__main__":
    sys.exit(main())
