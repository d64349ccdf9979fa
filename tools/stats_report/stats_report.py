#!/usr/bin/env python3
# stats_report: turns the coach's statistics export (events.csv and
# summary.json) into one self-contained HTML page with SVG pictures of the pitch.
"""Write a match report page from the coach's statistics export.

usage: stats_report.py [EVENTS_CSV] [SUMMARY_JSON] [-o PAGE]

  EVENTS_CSV    the event table        (default ./datacomp/events.csv)
  SUMMARY_JSON  the match summary      (default ./datacomp/summary.json)
  -o PAGE       the page to write      (default ./datacomp/match_report.html)

The page needs nothing else: no script, no style sheet, no picture file.
Exit status: 0 written, 1 an input could not be read or the page not written,
2 bad arguments.
"""

import argparse
import csv
import html
import json
import math
import os
import sys

DEFAULT_EVENTS = os.path.join(".", "datacomp", "events.csv")
DEFAULT_SUMMARY = os.path.join(".", "datacomp", "summary.json")
DEFAULT_PAGE = os.path.join(".", "datacomp", "match_report.html")

# Columns every event table has; Cell1 and Cell2 follow them.
REQUIRED_COLUMNS = ("Type", "Side1", "Unum1", "Time1", "Mode1", "X1", "Y1",
                    "Side2", "Unum2", "Time2", "X2", "Y2", "Success")

# Event types of the table: the kind of mark drawn and its result.
EVENT_TYPES = {
    "pass": ("pass", None),  # completed, intercepted or stopped: see pass_result()
    "pass_open": ("pass", "open"),
    "dribble": ("dribble", "kept"),
    "shot_goal": ("shot", "goal"),
    "shot_missed": ("shot", "missed"),
    "shot_offside": ("shot", "offside"),
    "shot_caught": ("shot", "caught"),
    "shot_open": ("shot", "open"),
    # Written by the exact statistics mode only.
    "shot_blocked": ("shot", "blocked"),
    "shot_stopped": ("shot", "stopped"),
}

# Pitch measures in metres (the length, width and goal width come from the
# summary when it has them).
PITCH = {"length": 105.0, "width": 68.0, "goal_width": 14.02}
CENTRE_CIRCLE_RADIUS = 9.15
PENALTY_AREA_LENGTH = 16.5
PENALTY_AREA_WIDTH = 40.32
GOAL_AREA_LENGTH = 5.5
GOAL_AREA_WIDTH = 18.32
PENALTY_SPOT_DISTANCE = 11.0
GOAL_DEPTH = 2.0
MARGIN = 4.0

TEAM_COLOURS = {"l": "#ffd43b", "r": "#ff6b6b"}
# Passes that reached the other team, in a pale tint of the team colour.
PALE_COLOURS = {"l": "#fff3bf", "r": "#ffdede"}
# The heat maps are drawn on a light pitch, in a deeper tint.
HEAT_COLOURS = {"l": "#f59f00", "r": "#f03e3e"}
SHOT_COLOURS = {
    "goal": "#22d3ee",
    "missed": "#ced4da",
    "offside": "#cc5de8",
    "caught": "#ff922b",
    "open": "#ffffff",
}
# Shot results of the exact statistics mode: drawn, not in the legend.
EXACT_SHOT_COLOURS = {"blocked": "#adb5bd", "stopped": "#e9ecef"}
PASS_DASHES = {"completed": None, "intercepted": "1.4 0.8", "stopped": "0.05 0.7", "open": None}
PITCH_GREEN = "#2f6b3a"
LINE_COLOUR = "#e9f5ec"
LIGHT_PITCH = "#f8f9fa"
LIGHT_LINES = "#868e96"

# The eight counters and four figures of the report, in its order.
COUNTERS = (
    ("pass_count", "Pass count"),
    ("success_pass_count", "Success pass count"),
    ("caught_shoot_count", "Caught shoot count"),
    ("goaled_shoot_count", "Goaled shoot count"),
    ("dribble_count", "Dribble count"),
    ("kickabled", "Kickabled"),
    ("kickabled_w_kick", "Kickabled with kick"),
    ("cycles_have_ball", "Cycles have ball"),
)
FIGURES = (
    ("percent_success_pass", "Percent of success pass"),
    ("percent_dribble", "Percent of dribble"),
    ("percent_kickable_detection", "Percent of kickable detection"),
    ("average_cycles_hold_ball", "Average cycles hold ball"),
)
PLAYER_COUNTS = (
    ("sent_passes", "Sent passes"),
    ("success_passes", "Successful"),
    ("received_passes", "Received"),
    ("shoots", "Shots"),
    ("dribbles", "Dribbles"),
)

# At most this many skipped rows are named one by one.
MAX_ROW_WARNINGS = 5


class InputError(Exception):
    """An input file that cannot be used at all."""


def esc(text):
    return html.escape(str(text), quote=True)


def num(value):
    """A coordinate for SVG: short, and never in exponent form."""
    text = "%.2f" % value
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


# ---- reading the inputs ----

def parse_float(text):
    value = float(text)
    if not math.isfinite(value):
        raise ValueError("not a finite number: %r" % text)
    return value


def optional_float(text):
    return None if text is None or text.strip() == "" else parse_float(text)


def optional_int(text):
    return None if text is None or text.strip() == "" else int(text)


def pass_result(success, side1, side2):
    if success:
        return "completed"
    if side2:
        return "intercepted"  # it ended at a player of the other team
    return "stopped"


def parse_event(row):
    """One row of the table as a dict; ValueError when it cannot be drawn."""
    kind_result = EVENT_TYPES.get((row.get("Type") or "").strip())
    if kind_result is None:
        raise ValueError("unknown Type %r" % row.get("Type"))
    kind, result = kind_result
    side1 = (row.get("Side1") or "").strip()
    if side1 not in ("l", "r"):
        raise ValueError("Side1 must be l or r, not %r" % side1)
    side2 = (row.get("Side2") or "").strip()
    if side2 not in ("", "l", "r"):
        raise ValueError("Side2 must be l, r or empty, not %r" % side2)
    success = (row.get("Success") or "").strip()
    if success not in ("0", "1"):
        raise ValueError("Success must be 0 or 1, not %r" % success)
    event = {
        "type": row["Type"].strip(),
        "kind": kind,
        "side1": side1,
        "unum1": int(row["Unum1"]),
        "time1": int(row["Time1"]),
        "mode1": (row.get("Mode1") or "").strip(),
        "x1": parse_float(row["X1"]),
        "y1": parse_float(row["Y1"]),
        "side2": side2,
        "unum2": optional_int(row.get("Unum2")),
        "time2": optional_int(row.get("Time2")),
        "x2": optional_float(row.get("X2")),
        "y2": optional_float(row.get("Y2")),
        "success": success == "1",
    }
    if (event["x2"] is None) != (event["y2"] is None):
        raise ValueError("X2 and Y2 must both be given or both be empty")
    if result is None:
        result = pass_result(event["success"], side1, side2)
    event["result"] = result
    return event


def read_events(path, warn):
    """The drawable rows of the event table; rows that are not are named on
    standard error and skipped."""
    try:
        handle = open(path, newline="", encoding="utf-8", errors="replace")
    except OSError as error:
        raise InputError("cannot read the event table %s: %s" % (path, error.strerror or error))
    events = []
    skipped = 0
    with handle:
        reader = csv.DictReader(handle)
        header = reader.fieldnames or []
        missing = [name for name in REQUIRED_COLUMNS if name not in header]
        if missing:
            raise InputError("%s is not an event table of the coach: no column %s" % (path, ", ".join(missing)))
        for row in reader:
            try:
                if None in row:
                    raise ValueError("more fields than columns")
                events.append(parse_event(row))
            except (ValueError, TypeError, KeyError) as error:
                skipped += 1
                if skipped <= MAX_ROW_WARNINGS:
                    warn("%s line %d skipped: %s" % (path, reader.line_num, error))
    if skipped > MAX_ROW_WARNINGS:
        warn("%s: %d rows skipped in all" % (path, skipped))
    return events


def read_summary(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as handle:
            summary = json.load(handle)
    except OSError as error:
        raise InputError("cannot read the match summary %s: %s" % (path, error.strerror or error))
    except ValueError as error:
        raise InputError("%s is not valid JSON: %s" % (path, error))
    if not isinstance(summary, dict):
        raise InputError("%s is not a match summary of the coach: no object at the top" % path)
    return summary


def as_dict(value):
    return value if isinstance(value, dict) else {}


def as_number(value):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return None
    return value if math.isfinite(value) else None


def teams_by_side(summary):
    """The two teams of the summary as {'l': team, 'r': team}; each team a
    dict with name, side, ours, score, counters, figures, players."""
    raw = as_dict(summary.get("teams"))
    found = {}
    for key, default_side in (("ours", "l"), ("theirs", "r")):
        team = as_dict(raw.get(key))
        side = team.get("side") if team.get("side") in ("l", "r") else default_side
        if side in found:  # both claim one side: keep the summary's order
            side = "r" if side == "l" else "l"
        found[side] = {
            "name": str(team.get("name") or ("our team" if key == "ours" else "their team")),
            "side": side,
            "ours": key == "ours",
            "score": as_number(team.get("score")),
            "counters": as_dict(team.get("counters")),
            "figures": as_dict(team.get("figures")),
            "players": team.get("players") if isinstance(team.get("players"), list) else [],
        }
    return found


def pitch_of(summary):
    pitch = dict(PITCH)
    given = as_dict(summary.get("pitch"))
    for key in pitch:
        value = as_number(given.get(key))
        if value is not None and 0 < value < 1000:
            pitch[key] = float(value)
    return pitch


def grid_of(summary, pitch):
    """Cell size of the statistics grid and its number of columns and rows."""
    given = as_dict(summary.get("grid"))
    width = as_number(given.get("cell_width"))
    height = as_number(given.get("cell_height"))
    width = int(width) if width is not None and 1 <= width <= 1000 else 12
    height = int(height) if height is not None and 1 <= height <= 1000 else 5
    columns = -(-int(pitch["length"]) // width)
    rows = -(-int(pitch["width"]) // height)
    return {"cell_width": width, "cell_height": height, "columns": max(columns, 1), "rows": max(rows, 1)}


# ---- the statistics grid ----

def grid_cell(x, y, pitch, grid):
    """Column and row (1-based) of the cell a point lies in, as the coach
    snaps it: shifted to the lower left corner, clamped to the pitch,
    truncated to whole metres, divided rounding up. The 1 m strip along the
    lower and left lines that the coach puts in column or row 0 is drawn
    with the first cell."""
    qx = min(max(x + pitch["length"] / 2.0, 0.0), pitch["length"])
    qy = min(max(y + pitch["width"] / 2.0, 0.0), pitch["width"])
    column = -(-int(qx) // grid["cell_width"])
    row = -(-int(qy) // grid["cell_height"])
    return max(1, min(column, grid["columns"])), max(1, min(row, grid["rows"]))


def cell_bounds(column, row, pitch, grid):
    """The cell on the pitch as (x0, y0, x1, y1) in field coordinates."""
    def span(index, size, extent):
        low = 0.0 if index == 1 else (index - 1) * size + 1.0
        high = min(index * size + 1.0, extent)
        return low, high
    x0, x1 = span(column, grid["cell_width"], pitch["length"])
    y0, y1 = span(row, grid["cell_height"], pitch["width"])
    return (x0 - pitch["length"] / 2.0, y0 - pitch["width"] / 2.0,
            x1 - pitch["length"] / 2.0, y1 - pitch["width"] / 2.0)


# ---- SVG ----

def svg_open(pitch, label, extra_class):
    half_length = pitch["length"] / 2.0
    half_width = pitch["width"] / 2.0
    x = -half_length - MARGIN
    y = -half_width - MARGIN
    w = pitch["length"] + 2 * MARGIN
    h = pitch["width"] + 2 * MARGIN
    return ('<svg xmlns="http://www.w3.org/2000/svg" class="pitch %s" viewBox="%s %s %s %s" '
            'role="img" aria-label="%s">' % (extra_class, num(x), num(y), num(w), num(h), esc(label)))


def arrow_heads():
    """Arrow heads in each team colour and for the dribbles, once for the
    whole page (the pictures refer to them by id)."""
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" class="defs" width="0" height="0" aria-hidden="true" '
             'style="position:absolute"><defs>']
    for name, colours in (("head", TEAM_COLOURS), ("pale-head", PALE_COLOURS)):
        for side, colour in sorted(colours.items()):
            parts.append('<marker id="%s-%s" viewBox="0 0 10 10" refX="8" refY="5" markerWidth="4.5" '
                         'markerHeight="4.5" orient="auto"><path d="M0,0 L10,5 L0,10 z" fill="%s"/>'
                         '</marker>' % (name, side, colour))
    parts.append('<marker id="head-dribble" viewBox="0 0 10 10" refX="8" refY="5" markerWidth="5" '
                 'markerHeight="5" orient="auto"><path d="M0,1 L9,5 L0,9" fill="none" stroke="%s" '
                 'stroke-width="2"/></marker>' % LINE_COLOUR)
    parts.append("</defs></svg>")
    return "".join(parts)


def pitch_drawing(pitch, grass=PITCH_GREEN, lines=LINE_COLOUR):
    """Grass, lines, areas and goals, to scale."""
    hl = pitch["length"] / 2.0
    hw = pitch["width"] / 2.0
    parts = ['<rect class="grass" x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (
        num(-hl - MARGIN), num(-hw - MARGIN), num(pitch["length"] + 2 * MARGIN), num(pitch["width"] + 2 * MARGIN),
        grass)]
    parts.append('<g class="lines" fill="none" stroke="%s" stroke-width="0.25" stroke-opacity="0.85">' % lines)
    parts.append('<rect x="%s" y="%s" width="%s" height="%s"/>' % (num(-hl), num(-hw), num(pitch["length"]),
                                                                   num(pitch["width"])))
    parts.append('<line x1="0" y1="%s" x2="0" y2="%s"/>' % (num(-hw), num(hw)))
    parts.append('<circle cx="0" cy="0" r="%s"/>' % num(CENTRE_CIRCLE_RADIUS))
    arc_dy = math.sqrt(CENTRE_CIRCLE_RADIUS ** 2 - (PENALTY_AREA_LENGTH - PENALTY_SPOT_DISTANCE) ** 2)
    for s in (-1, 1):
        line_x = s * hl
        parts.append('<rect class="penalty-area" x="%s" y="%s" width="%s" height="%s"/>' % (
            num(min(line_x, s * (hl - PENALTY_AREA_LENGTH))), num(-PENALTY_AREA_WIDTH / 2.0),
            num(PENALTY_AREA_LENGTH), num(PENALTY_AREA_WIDTH)))
        parts.append('<rect class="goal-area" x="%s" y="%s" width="%s" height="%s"/>' % (
            num(min(line_x, s * (hl - GOAL_AREA_LENGTH))), num(-GOAL_AREA_WIDTH / 2.0),
            num(GOAL_AREA_LENGTH), num(GOAL_AREA_WIDTH)))
        edge = s * (hl - PENALTY_AREA_LENGTH)
        parts.append('<path d="M%s,%s A%s,%s 0 0 %d %s,%s"/>' % (
            num(edge), num(-arc_dy), num(CENTRE_CIRCLE_RADIUS), num(CENTRE_CIRCLE_RADIUS), 0 if s > 0 else 1,
            num(edge), num(arc_dy)))
        parts.append('<rect class="goal" x="%s" y="%s" width="%s" height="%s" stroke-width="0.35"/>' % (
            num(line_x if s > 0 else line_x - GOAL_DEPTH), num(-pitch["goal_width"] / 2.0), num(GOAL_DEPTH),
            num(pitch["goal_width"])))
        for cy in (-hw, hw):
            parts.append('<path d="M%s,%s A1,1 0 0 %d %s,%s"/>' % (
                num(line_x), num(cy - 1 if cy > 0 else cy + 1), 0 if (s > 0) == (cy > 0) else 1,
                num(line_x - s), num(cy)))
    parts.append("</g>")
    parts.append('<g class="spots" fill="%s" fill-opacity="0.85">' % lines)
    parts.append('<circle cx="0" cy="0" r="0.35"/>')
    for s in (-1, 1):
        parts.append('<circle cx="%s" cy="0" r="0.35"/>' % num(s * (hl - PENALTY_SPOT_DISTANCE)))
    parts.append("</g>")
    return "".join(parts)


def player_label(side, unum):
    return "%s%s" % (side, "?" if unum is None else unum)


def event_title(event):
    text = "%s %s, cycle %d" % (event["type"].replace("_", " "), player_label(event["side1"], event["unum1"]),
                                event["time1"])
    if event["mode1"] and event["mode1"] != "play_on":
        text += " (%s)" % event["mode1"]
    if event["side2"]:
        text += " to %s" % player_label(event["side2"], event["unum2"])
    if event["time2"] is not None:
        text += ", ended cycle %d" % event["time2"]
    if event["kind"] == "pass":
        text += ": " + event["result"]
    return "<title>%s</title>" % esc(text)


def pass_mark(event):
    intercepted = event["result"] == "intercepted"
    colour = (PALE_COLOURS if intercepted else TEAM_COLOURS)[event["side1"]]
    attrs = 'class="mark pass %s" data-kind="pass" data-result="%s" data-team="%s"' % (
        event["result"], event["result"], event["side1"])
    if event["x2"] is None:  # never ended: where it was kicked
        return ('<circle %s cx="%s" cy="%s" r="0.9" fill="none" stroke="%s" stroke-width="0.3">%s</circle>' % (
            attrs, num(event["x1"]), num(event["y1"]), colour, event_title(event)))
    dash = PASS_DASHES[event["result"]]
    return ('<line %s x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="0.3" stroke-opacity="0.85" '
            'stroke-linecap="round"%s marker-end="url(#%s-%s)">%s</line>' % (
                attrs, num(event["x1"]), num(event["y1"]), num(event["x2"]), num(event["y2"]), colour,
                ' stroke-dasharray="%s"' % dash if dash else "", "pale-head" if intercepted else "head",
                event["side1"], event_title(event)))


def dribble_mark(event):
    attrs = 'class="mark dribble" data-kind="dribble" data-result="kept" data-team="%s"' % event["side1"]
    x2 = event["x2"] if event["x2"] is not None else event["x1"]
    y2 = event["y2"] if event["y2"] is not None else event["y1"]
    return ('<g %s>%s<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="0.25" stroke-opacity="0.9" '
            'marker-end="url(#head-dribble)"/><circle cx="%s" cy="%s" r="0.45" fill="%s"/></g>' % (
                attrs, event_title(event), num(event["x1"]), num(event["y1"]), num(x2), num(y2), LINE_COLOUR,
                num(event["x1"]), num(event["y1"]), TEAM_COLOURS[event["side1"]]))


def shot_mark(event):
    colour = SHOT_COLOURS.get(event["result"]) or EXACT_SHOT_COLOURS[event["result"]]
    parts = ['<g class="mark shot %s" data-kind="shot" data-result="%s" data-team="%s">%s' % (
        event["result"], event["result"], event["side1"], event_title(event))]
    if event["x2"] is not None:
        parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="0.5" stroke-linecap="round"/>'
                     % (num(event["x1"]), num(event["y1"]), num(event["x2"]), num(event["y2"]), colour))
        parts.append('<circle cx="%s" cy="%s" r="0.7" fill="%s"/>' % (num(event["x2"]), num(event["y2"]), colour))
    parts.append('<circle cx="%s" cy="%s" r="1.1" fill="%s" stroke="%s" stroke-width="0.45"/>' % (
        num(event["x1"]), num(event["y1"]), TEAM_COLOURS[event["side1"]], colour))
    parts.append("</g>")
    return "".join(parts)


MARK_WRITERS = {"pass": pass_mark, "dribble": dribble_mark, "shot": shot_mark}


def ball_play_svg(team, events, pitch):
    """One team's passes, dribbles and shots; shots on top."""
    own = [e for e in events if e["side1"] == team["side"]]
    parts = [svg_open(pitch, "Ball play of %s" % team["name"], "ball-play"), pitch_drawing(pitch)]
    for kind in ("pass", "dribble", "shot"):
        parts.append('<g class="%ss">' % kind)
        parts.extend(MARK_WRITERS[kind](e) for e in own if e["kind"] == kind)
        parts.append("</g>")
    parts.append("</svg>")
    return "".join(parts)


def heat_map_svg(team, events, pitch, grid):
    """Where the team's events started, cell by cell of the statistics grid."""
    counts = {}
    for e in events:
        if e["side1"] == team["side"]:
            cell = grid_cell(e["x1"], e["y1"], pitch, grid)
            counts[cell] = counts.get(cell, 0) + 1
    most = max(counts.values()) if counts else 0
    colour = HEAT_COLOURS[team["side"]]
    parts = [svg_open(pitch, "Where the events of %s started" % team["name"], "heat-map"),
             pitch_drawing(pitch, LIGHT_PITCH, LIGHT_LINES), '<g class="cells">']
    for row in range(1, grid["rows"] + 1):
        for column in range(1, grid["columns"] + 1):
            x0, y0, x1, y1 = cell_bounds(column, row, pitch, grid)
            n = counts.get((column, row), 0)
            opacity = 0.0 if n == 0 else 0.15 + 0.75 * n / most
            parts.append('<rect class="heat-cell" data-column="%d" data-row="%d" data-count="%d" x="%s" y="%s" '
                         'width="%s" height="%s" fill="%s" fill-opacity="%s" stroke="%s" stroke-opacity="0.3" '
                         'stroke-width="0.1"><title>column %d, row %d: %d</title></rect>' % (
                             column, row, n, num(x0), num(y0), num(x1 - x0), num(y1 - y0), colour,
                             num(opacity), LIGHT_LINES, column, row, n))
            if n:
                parts.append('<text x="%s" y="%s" font-size="%s" text-anchor="middle" dominant-baseline="central" '
                             'fill="#212529" font-family="sans-serif">%d</text>' % (
                                 num((x0 + x1) / 2), num((y0 + y1) / 2),
                                 num(min(2.6, (y1 - y0) * 0.6, (x1 - x0) * 0.6)), n))
    parts.append("</g></svg>")
    return "".join(parts)


# ---- the page ----

def score_text(value):
    return "–" if value is None else "%d" % value


def figure_text(value):
    value = as_number(value)
    return "–" if value is None else "%.2f" % value


def counter_text(value):
    value = as_number(value)
    return "–" if value is None else "%d" % value


def counters_table(left, right):
    def head():
        return ('<tr><th></th><th class="team-l">%s <small>(left)</small></th>'
                '<th class="team-r">%s <small>(right)</small></th></tr>' % (esc(left["name"]), esc(right["name"])))
    rows = ['<table class="counters"><thead>', head(), "</thead><tbody>"]
    for key, label in COUNTERS:
        rows.append('<tr data-counter="%s"><th>%s</th><td>%s</td><td>%s</td></tr>' % (
            key, esc(label), counter_text(left["counters"].get(key)), counter_text(right["counters"].get(key))))
    for key, label in FIGURES:
        rows.append('<tr class="figure" data-counter="%s"><th>%s</th><td>%s</td><td>%s</td></tr>' % (
            key, esc(label), figure_text(left["figures"].get(key)), figure_text(right["figures"].get(key))))
    rows.append("</tbody></table>")
    return "".join(rows)


def players_table(team):
    rows = ['<table class="players team-%s"><thead><tr><th>No.</th>' % team["side"]]
    rows.extend("<th>%s</th>" % esc(label) for _, label in PLAYER_COUNTS)
    rows.append("</tr></thead><tbody>")
    for player in team["players"]:
        if not isinstance(player, dict):
            continue
        values = [counter_text(player.get(key)) for key, _ in PLAYER_COUNTS]
        rows.append("<tr><th>%s</th>%s</tr>" % (counter_text(player.get("unum")),
                                                 "".join("<td>%s</td>" % v for v in values)))
    rows.append("</tbody></table>")
    return "".join(rows)


def legend():
    def sample(body):
        return '<svg xmlns="http://www.w3.org/2000/svg" class="key" viewBox="0 0 8 2" width="48" height="12">%s</svg>' % body
    items = []
    for result, label in (("completed", "pass completed"), ("intercepted", "pass intercepted (pale)"),
                          ("stopped", "pass ended when play stopped")):
        dash = PASS_DASHES[result]
        items.append((sample('<line x1="0.5" y1="1" x2="7.5" y2="1" stroke="%s" stroke-width="0.35" '
                             'stroke-linecap="round"%s/>' % (
            LINE_COLOUR, ' stroke-dasharray="%s"' % dash if dash else "")), label))
    items.append((sample('<circle cx="4" cy="1" r="0.8" fill="none" stroke="%s" stroke-width="0.3"/>' % LINE_COLOUR),
                  "pass never ended"))
    items.append((sample('<circle cx="1" cy="1" r="0.45" fill="%s"/><line x1="1" y1="1" x2="7" y2="1" stroke="%s" '
                         'stroke-width="0.25"/>' % (LINE_COLOUR, LINE_COLOUR)), "dribble"))
    for result, colour in SHOT_COLOURS.items():
        items.append((sample('<line x1="1" y1="1" x2="7" y2="1" stroke="%s" stroke-width="0.5"/>'
                             '<circle cx="1" cy="1" r="0.9" fill="%s"/>' % (colour, colour)),
                      "shot: " + ("never resolved" if result == "open" else result)))
    return '<ul class="legend">%s</ul>' % "".join("<li>%s %s</li>" % (svg, esc(text)) for svg, text in items)


STYLE = """
body { font-family: system-ui, sans-serif; margin: 1.5em auto; max-width: 1200px; color: #1d2b22;
       background: #f4f7f5; padding: 0 1em; }
h1 { margin: 0 0 0.2em 0; font-size: 1.9em; }
h1 .score { padding: 0 0.4em; }
.sub { margin: 0 0 1.2em 0; color: #4b5b52; }
h2 { margin: 1.4em 0 0.5em 0; font-size: 1.3em; }
.chip { display: inline-block; width: 0.8em; height: 0.8em; border-radius: 0.2em; margin-right: 0.35em;
        border: 1px solid #0003; vertical-align: baseline; }
.heat-maps, .players-wrap { display: grid; grid-template-columns: 1fr 1fr; gap: 1em; }
figure { margin: 0 0 0.8em 0; }
figcaption { font-size: 0.9em; color: #4b5b52; margin-top: 0.2em; }
svg.pitch { width: 100%; height: auto; display: block; border-radius: 6px; }
.team-section svg.pitch { max-width: 1000px; }
svg.heat-map { box-shadow: 0 0 0 1px #ced4da; }
.legend { list-style: none; padding: 0.6em; margin: 0.6em 0; display: flex; flex-wrap: wrap; gap: 0.4em 1.4em;
          background: #2f6b3a; color: #e9f5ec; border-radius: 6px; font-size: 0.9em; }
.legend li { display: flex; align-items: center; gap: 0.4em; }
table { border-collapse: collapse; margin: 0.4em 0 1em 0; background: #fff; }
th, td { padding: 0.25em 0.7em; border-bottom: 1px solid #d9e2dc; text-align: right; }
th:first-child { text-align: left; }
thead th { border-bottom: 2px solid #9fb3a6; }
tr.figure td, tr.figure th { background: #f0f5f1; }
.note { font-size: 0.85em; color: #4b5b52; }
"""


def page(summary, events):
    pitch = pitch_of(summary)
    grid = grid_of(summary, pitch)
    teams = teams_by_side(summary)
    left, right = teams["l"], teams["r"]
    cycles = as_number(summary.get("cycles"))
    title = "%s %s : %s %s" % (left["name"], score_text(left["score"]), score_text(right["score"]), right["name"])
    sub = "%s cycles" % ("?" if cycles is None else "%d" % cycles)
    ours = left if left["ours"] else right
    sub += " · statistics of the coach of %s (%s side)" % (ours["name"], "left" if ours is left else "right")

    out = ['<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">',
           '<meta name="viewport" content="width=device-width, initial-scale=1">',
           "<title>%s</title><style>%s</style></head><body>" % (esc(title), STYLE)]
    out.append('<h1 class="title"><span class="team-l">%s</span><span class="score">%s : %s</span>'
               '<span class="team-r">%s</span></h1>' % (esc(left["name"]), score_text(left["score"]),
                                                         score_text(right["score"]), esc(right["name"])))
    out.append('<p class="sub">%s</p>' % esc(sub))
    out.append(arrow_heads())
    out.append(legend())
    for team in (left, right):
        own = [e for e in events if e["side1"] == team["side"]]
        counts = {k: sum(1 for e in own if e["kind"] == k) for k in ("pass", "dribble", "shot")}
        out.append('<section class="team-section" data-team="%s"><h2><span class="chip" style="background:%s"></span>'
                   '%s <small>(%s)</small></h2>' % (
                       team["side"], TEAM_COLOURS[team["side"]], esc(team["name"]),
                       "left, attacking to the right" if team["side"] == "l" else "right, attacking to the left"))
        out.append("<figure>%s<figcaption>%d passes, %d dribbles, %d shots</figcaption></figure></section>" % (
            ball_play_svg(team, events, pitch), counts["pass"], counts["dribble"], counts["shot"]))
    out.append('<h2>Where the events started</h2><div class="heat-maps">')
    for team in (left, right):
        own = [e for e in events if e["side1"] == team["side"]]
        out.append('<figure>%s<figcaption><span class="chip" style="background:%s"></span>%s: %d events, '
                   'per cell of %d m × %d m</figcaption></figure>' % (
                       heat_map_svg(team, events, pitch, grid), TEAM_COLOURS[team["side"]], esc(team["name"]),
                       len(own), grid["cell_width"], grid["cell_height"]))
    out.append("</div>")
    out.append("<h2>Counters</h2>")
    out.append(counters_table(left, right))
    out.append('<p class="note">A figure shown as – had a zero divisor. The counters are those of the '
               "coach's end-of-run report; a pass that began as a shot counts for the team that got the ball.</p>")
    out.append('<h2>Players</h2><div class="players-wrap">')
    for team in (left, right):
        out.append('<div><h3><span class="chip" style="background:%s"></span>%s</h3>%s</div>' % (
            TEAM_COLOURS[team["side"]], esc(team["name"]), players_table(team)))
    out.append("</div></body></html>\n")
    return "".join(out)


def write_page(path, text):
    folder = os.path.dirname(path) or "."
    temporary = os.path.join(folder, ".%s.tmp" % os.path.basename(path))
    try:
        with open(temporary, "w", encoding="utf-8") as handle:
            handle.write(text)
        os.replace(temporary, path)
    except OSError as error:
        try:
            os.remove(temporary)
        except OSError:
            pass
        raise InputError("cannot write the page %s: %s" % (path, error.strerror or error))


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="stats_report.py",
        description="Writes one self-contained HTML page with pictures of the pitch from the "
                    "coach's statistics export.")
    parser.add_argument("events", nargs="?", default=DEFAULT_EVENTS, help="event table (default %(default)s)")
    parser.add_argument("summary", nargs="?", default=DEFAULT_SUMMARY, help="match summary (default %(default)s)")
    parser.add_argument("-o", "--output", default=DEFAULT_PAGE, help="page to write (default %(default)s)")
    args = parser.parse_args(argv)

    def warn(text):
        print("stats_report: " + text, file=sys.stderr)

    try:
        events = read_events(args.events, warn)
        summary = read_summary(args.summary)
        write_page(args.output, page(summary, events))
    except InputError as error:
        warn(str(error))
        return 1
    print("match report: %s (%d events)" % (args.output, len(events)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
