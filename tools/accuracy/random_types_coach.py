#!/usr/bin/env python3
"""The online coach of a test team that gives its eleven players distinct random
player types before the first kick-off, then only follows the match.

    random_types_coach.py --host 127.0.0.1 --port 6002 --team NAME [--seed N] [--out FILE]

It inits with client version 8.05 (retrying while the server does not know the
team yet), switches the eye on, answers the synchronous mode's (think) with
(done), and as soon as a view at time 0 shows all eleven of its players it sends
(change_player_type UNUM TYPE) for each: free at time 0 before the kick-off
(with --say, also a freeform message to the players).
FILE gets one JSON object: the types asked for and the server's replies. The
program ends when the server has been silent for two seconds."""
import argparse
import json
import os
import random
import re
import socket
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--team", required=True)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--out", default=None)
    ap.add_argument("--no-types", action="store_true", help="leave the types to the server")
    ap.add_argument("--say", default=None, help="also say this freeform text to the players before the kick-off")
    args = ap.parse_args()
    rng = random.Random(args.seed)

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.settimeout(0.2)
    server = (args.host, args.port)

    def send(text, to):
        sock.sendto(text.encode() + b"\0", to)

    init = "(init %s (version 8.05))" % args.team
    peer = None
    deadline = time.time() + 30
    while peer is None and time.time() < deadline:
        send(init, server)
        try:
            data, addr = sock.recvfrom(65536)
        except socket.timeout:
            continue
        text = data.rstrip(b"\0").decode(errors="replace")
        if text.startswith("(init "):
            peer = addr
        elif text.startswith("(error no_such_team)"):
            time.sleep(0.1)
        else:
            print("random_types_coach: init refused: " + text, file=sys.stderr)
            return 1
    if peer is None:
        print("random_types_coach: no init reply", file=sys.stderr)
        return 1
    send("(eye on)", peer)

    type_count = 18
    asked = {}
    replies = []
    sent = False
    quote = '"%s"' % args.team
    last = time.time()
    while time.time() - last < 2.0:
        try:
            data, addr = sock.recvfrom(65536)
        except socket.timeout:
            continue
        last = time.time()
        text = data.rstrip(b"\0").decode(errors="replace")
        if text.startswith("(think)"):
            send("(done)", peer)
        elif text.startswith("(player_param "):
            m = re.search(r"\(player_types (\d+)\)", text)
            if m:
                type_count = int(m.group(1))
        elif text.startswith("(see_global 0 ") and not sent:
            ours = set(int(u) for u in re.findall(r"\(p " + re.escape(quote) + r" (\d+)", text))
            if len(ours) == 11:
                if not args.no_types:
                    types = rng.sample(range(type_count), 11)
                    for unum, t in zip(range(1, 12), types):
                        asked[unum] = t
                        send("(change_player_type %d %d)" % (unum, t), peer)
                if args.say is not None:
                    send('(say (freeform "%s"))' % args.say, peer)
                sent = True
        elif "change_player_type" in text or text.startswith("(ok say") or text.startswith("(error"):
            replies.append(text)
            save(args.out, asked, replies)
    save(args.out, asked, replies)
    return 0 if sent else 1


def save(path, asked, replies):
    if path:
        with open(path + ".partial", "w") as f:
            json.dump({"asked": asked, "replies": replies}, f)
        os.replace(path + ".partial", path)


if __name__ == "__main__":
    sys.exit(main())
