"""Plays one real match on loopback: the peers' simulator server in
synchronous mode, two sample teams (Home on the left, Away on the right) and
the coach of Home, on a free port triple. Leaves the server's logs
(match.rcg, match.rcl) and the coach's working folder (coach/) in the run
folder. Shared by the real-match test, the accuracy and the benchmark
commands.

    run = play(build_dir, out_dir, cycles=600)
    run.rcg, run.coach_dir, run.coach_status
"""

import os
import shutil
import socket
import subprocess
import threading
import time

# Triples handed out by this process: matches started side by side from
# threads must not take the same one before their servers bind it.
_taken = set()
_taken_lock = threading.Lock()


class Peers_Missing(Exception):
    pass


def peers_build_script():
    """The test peers' build script beside the project, as found from this
    file's place, or its place relative to the project when it is not there."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    script = os.path.normpath(os.path.join(root, "..", "shared", "peers", "build.sh"))
    if os.path.isfile(script):
        return script
    return "../shared/peers/build.sh beside the project, or set PEERS_DIR"


def peers():
    """The peers' paths from their env.sh (PEERS_DIR or the default cache)."""
    base = os.environ.get("PEERS_DIR") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "soccer-peers")
    server = os.path.join(base, "install", "bin", "rcssserver")
    player_dir = os.path.join(base, "sample-player")
    player = os.path.join(player_dir, "sample_player")
    for path in (server, player):
        if not os.access(path, os.X_OK):
            raise Peers_Missing("%s is not built (run %s)" % (path, peers_build_script()))
    return base, server, player_dir, player


def port_free(port):
    for kind in (socket.SOCK_DGRAM, socket.SOCK_STREAM):
        s = socket.socket(socket.AF_INET, kind)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
        finally:
            s.close()
    return True


def free_triple(first=20000, last=60000, step=7):
    """A port triple P, P+1, P+2 that nothing uses, picked from a start that
    depends on the process, so that runs side by side take different ones."""
    start = first + (os.getpid() * 37 + int(time.time() * 1000)) % (last - first)
    port = start
    with _taken_lock:
        while True:
            if all(port + i not in _taken and port_free(port + i) for i in range(3)):
                _taken.update(port + i for i in range(3))
                return port
            port += step
            if port + 2 > last:
                port = first


class Real_Run:
    def __init__(self, out):
        self.out = out
        self.rcg = os.path.join(out, "match.rcg")
        self.rcl = os.path.join(out, "match.rcl")
        self.coach_dir = os.path.join(out, "coach")
        self.coach_status = None
        self.server_status = None


def play(build_dir, out, cycles=600, timeout=300.0, coach_conf_extra="", attempts=3):
    """Plays one match; again (up to attempts) when the coach lost its init
    reply under load and spoke to the server's init port."""
    for attempt in range(attempts):
        run = play_once(build_dir, out, cycles, timeout, coach_conf_extra)
        try:
            with open(os.path.join(run.coach_dir, "coach.err")) as err:
                lost = "only_init_allowed_on_init_port" in err.read()
        except OSError:
            lost = False
        if not lost:
            break
    return run


def play_once(build_dir, out, cycles, timeout, coach_conf_extra):
    base, server, player_dir, player = peers()
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = os.path.join(base, "install", "lib") + (
        ":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
    env.setdefault("RCSS_CONF_DIR", os.path.join(base, "rcssconf"))
    out = os.path.abspath(out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "coach", "datacomp"))
    run = Real_Run(out)
    port = free_triple()
    half = max(1, cycles // 20)  # half_time counts tens of cycles
    args = [server, "server::port=%d" % port, "server::coach_port=%d" % (port + 1),
            "server::olcoach_port=%d" % (port + 2), "server::synch_mode=true", "server::auto_mode=true",
            "server::connect_wait=600", "server::kick_off_wait=100", "server::game_over_wait=50",
            "server::half_time=%d" % half, "server::nr_normal_halfs=2", "server::nr_extra_halfs=0",
            "server::penalty_shoot_outs=false", "server::game_logging=true", "server::text_logging=true",
            "server::record_messages=true", "server::game_log_dir=" + out, "server::text_log_dir=" + out,
            "server::game_log_compression=0", "server::text_log_compression=0",
            "server::game_log_fixed=true", "server::text_log_fixed=true",
            "server::game_log_fixed_name=match", "server::text_log_fixed_name=match"]
    procs = []
    deadline = time.monotonic() + timeout
    with open(os.path.join(out, "server.out"), "w") as so, open(os.path.join(out, "server.err"), "w") as se:
        srv = subprocess.Popen(args, stdout=so, stderr=se, cwd=out, env=env)
    try:
        time.sleep(1.0)
        os.makedirs(os.path.join(out, "players"), exist_ok=True)
        for team in ("Home", "Away"):
            for unum in range(1, 12):
                cmd = [player, "--player-config", "player.conf", "--config_dir", "formations-dt",
                       "-h", "127.0.0.1", "-p", str(port), "-t", team]
                if unum == 1:
                    cmd.append("-g")
                log = open(os.path.join(out, "players", "%s-%d.log" % (team, unum)), "w")
                procs.append(subprocess.Popen(cmd, cwd=player_dir, stdout=log, stderr=subprocess.STDOUT, env=env))
                log.close()
                time.sleep(0.1)
        time.sleep(1.0)
        with open(os.path.join(run.coach_dir, "coach.conf"), "w") as conf:
            conf.write("server 127.0.0.1\nport %d\nteam_name Home\nexport_stats on\n%s" % (port + 2, coach_conf_extra))
        coach_bin = os.path.join(os.path.abspath(build_dir), "src", "core", "coach")
        with open(os.path.join(run.coach_dir, "coach.out"), "w") as co, \
                open(os.path.join(run.coach_dir, "coach.err"), "w") as ce:
            coach = subprocess.Popen([coach_bin], cwd=run.coach_dir, stdout=co, stderr=ce)
        procs.append(coach)
        run.server_status = srv.wait(timeout=max(1.0, deadline - time.monotonic()))
        run.coach_status = coach.wait(timeout=max(1.0, deadline - time.monotonic()))
    finally:
        for p in [srv] + procs:
            if p.poll() is None:
                p.kill()
                p.wait()
    return run
