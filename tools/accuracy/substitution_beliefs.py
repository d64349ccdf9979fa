#!/usr/bin/env python3
"""How long our players believed a wrong type of a substituted opponent.

Reads run folders of scripts/real_match.sh (match.rcl, coach/coach.conf,
coach/coach.err). A substitution of the opponents' coach after the first
kick-off makes the server tell our players that the opponent changed type;
they then take him to be of an unknown type until a "(pt ...)" of our coach
tells his new type. Said outside play_on, the message reaches them at once;
in play_on, 50 cycles later. Per substitution: the cycles from the change
until the message with his right type reached them (until the end of the
match when none did).

    tools/accuracy/substitution_beliefs.py RUN_FOLDER...
"""
import os
import re
import statistics
import sys

PLAY_ON_DELAY = 50
LINE = re.compile(r'^(\d+),(\d+)\t(.*)$')
CHANGE = re.compile(r'^Recv (\S+)_Coach: \(change_player_type (\d+) (\d+)\)')
SAY_PT = re.compile(r'^Recv (\S+)_Coach: \(say \(freeform "\(pt ([A-Z-]{11})\)"\)\)')
REFEREE = re.compile(r'^\(referee (\S+)\)')


def team_name(run):
    with open(os.path.join(run, "coach", "coach.conf")) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] == "team_name":
                return parts[1]
    return "Kolvado"


def refusals(run):
    try:
        with open(os.path.join(run, "coach", "coach.err"), errors="replace") as f:
            return sum(1 for line in f if "cannot_say_freeform_while_playon" in line
                       or "said_too_many_freeform_messages" in line)
    except OSError:
        return 0


def analyse(run):
    ours = team_name(run)
    play_on = False
    last_cycle = 0
    subs = []  # [unum, type, cycle, reach or None]
    with open(os.path.join(run, "match.rcl"), errors="replace") as f:
        for line in f:
            m = LINE.match(line.rstrip("\n"))
            if not m:
                continue
            cycle = int(m.group(1))
            last_cycle = max(last_cycle, cycle)
            text = m.group(3)
            r = REFEREE.match(text)
            if r:
                play_on = r.group(1) == "play_on"
                continue
            c = CHANGE.match(text)
            if c and c.group(1) != ours and cycle > 0:
                subs.append([int(c.group(2)), int(c.group(3)), cycle, None])
                continue
            s = SAY_PT.match(text)
            if s and s.group(1) == ours:
                told = s.group(2)
                for sub in subs:
                    if sub[3] is None and told[sub[0] - 1] == chr(ord('A') + sub[1]):
                        sub[3] = cycle + (PLAY_ON_DELAY if play_on else 0)
    rows = []
    for unum, ptype, cycle, reach in subs:
        end = reach if reach is not None else last_cycle
        rows.append((unum, ptype, cycle, reach, end - cycle))
    return rows, refusals(run)


def main(argv):
    if not argv:
        print(__doc__.strip())
        return 2
    wrong = []
    for run in argv:
        rows, refused = analyse(run)
        for unum, ptype, cycle, reach, cycles in rows:
            wrong.append(cycles)
            print("%s: opponent %d to type %d at %d, %s, wrong belief %d cycles" %
                  (run, unum, ptype, cycle, "told by %d" % reach if reach is not None else "never told", cycles))
        if refused:
            print("%s: %d refused pt messages (not taken into account)" % (run, refused))
    if wrong:
        print("substitutions %d in %d matches: wrong belief median %g, max %d cycles" %
              (len(wrong), len(argv), statistics.median(wrong), max(wrong)))
    else:
        print("no substitutions in %d matches" % len(argv))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
