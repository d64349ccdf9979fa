#!/usr/bin/env python3
# Tests of the match report page (tools/stats_report): what the page holds for
# a fixture export, and, in the browser mode, that headless Chromium renders it.
"""usage: report_page_test.py --tool STATS_REPORT_PY --work DIR {page,browser}

page     checks the written page itself: marks per event, heat-map cells,
         counters, escaping, bad input (no browser needed).
browser  loads the pages in headless Chromium (installs Debian's chromium
         when it is missing and this runs as root); exits 77 (skipped) with a
         message when no browser can be had.
"""

import argparse
import html.parser
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
SKIP = 77

ARGS = None  # set in main()

# What the fixture export holds: (team, kind, result) -> marks on the page.
FIXTURE_MARKS = {
    ("l", "pass", "completed"): 3,
    ("l", "pass", "intercepted"): 1,
    ("l", "pass", "stopped"): 1,
    ("l", "pass", "open"): 1,
    ("l", "dribble", "kept"): 2,
    ("l", "shot", "goal"): 1,
    ("l", "shot", "missed"): 1,
    ("r", "pass", "completed"): 2,
    ("r", "pass", "intercepted"): 1,
    ("r", "dribble", "kept"): 1,
    ("r", "shot", "caught"): 1,
    ("r", "shot", "offside"): 1,
    ("r", "shot", "open"): 1,
}
FIXTURE_EVENTS = {"l": 10, "r": 7}
HEADER = "Type,Side1,Unum1,Time1,Mode1,X1,Y1,Side2,Unum2,Time2,X2,Y2,Success,Cell1,Cell2\n"


def empty_summary(our_name="Kolvado", their_name="Opponent"):
    counters = dict.fromkeys(("pass_count", "success_pass_count", "caught_shoot_count", "goaled_shoot_count",
                              "dribble_count", "kickabled", "kickabled_w_kick", "cycles_have_ball"), 0)
    figures = dict.fromkeys(("percent_success_pass", "percent_dribble", "percent_kickable_detection",
                             "average_cycles_hold_ball"), None)
    players = [dict(unum=u, sent_passes=0, success_passes=0, received_passes=0, shoots=0, dribbles=0)
               for u in range(1, 12)]
    return {
        "cycles": 0,
        "pitch": {"length": 105, "width": 68, "goal_width": 14.02},
        "grid": {"cell_width": 12, "cell_height": 5, "columns": 9, "rows": 14},
        "score": {"l": 0, "r": 0},
        "teams": {
            "ours": {"name": our_name, "side": "l", "score": 0, "counters": counters, "figures": figures,
                     "players": players},
            "theirs": {"name": their_name, "side": "r", "score": 0, "counters": dict(counters),
                       "figures": dict(figures), "players": players},
        },
    }


class Page(html.parser.HTMLParser):
    """Every element of a page with its attributes, the marks and heat-map
    cells sorted out, and the text of the counter rows."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.elements = []
        self.marks = {}
        self.cells = []
        self.counter_rows = {}
        self.text = []
        self._row = None
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.elements.append((tag, a))
        classes = (a.get("class") or "").split()
        if "mark" in classes:
            key = (a.get("data-team"), a.get("data-kind"), a.get("data-result"))
            self.marks[key] = self.marks.get(key, 0) + 1
        if "heat-cell" in classes:
            self.cells.append(a)
        if tag == "tr" and "data-counter" in a:
            self._row = a["data-counter"]
            self.counter_rows[self._row] = []
        if tag == "td" and self._row is not None:
            self.counter_rows[self._row].append("")

    def handle_endtag(self, tag):
        if tag == "tr":
            self._row = None

    def handle_data(self, data):
        self.text.append(data)
        if self._row is not None and self.counter_rows[self._row]:
            self.counter_rows[self._row][-1] += data.strip()

    def count(self, tag):
        return sum(1 for t, _ in self.elements if t == tag)

    def cell_total(self, team_index):
        """Sum of the counts of one heat map (0: left team, 1: right)."""
        per_map = len(self.cells) // 2
        cells = self.cells[team_index * per_map:(team_index + 1) * per_map]
        return sum(int(c["data-count"]) for c in cells)


def run_tool(*args):
    return subprocess.run([sys.executable, ARGS.tool] + list(args), capture_output=True, text=True, timeout=60)


def work_dir(name):
    path = os.path.join(ARGS.work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write(path, text):
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)
    return path


def make_page(folder, events_text=None, summary=None):
    """Writes the inputs (the fixture where none are given) and the page."""
    events = os.path.join(DATA, "events.csv") if events_text is None else write(
        os.path.join(folder, "events.csv"), events_text)
    summary_path = os.path.join(DATA, "summary.json") if summary is None else write(
        os.path.join(folder, "summary.json"), json.dumps(summary))
    out = os.path.join(folder, "match_report.html")
    result = run_tool(events, summary_path, "-o", out)
    return result, out


def svg_fragments(text):
    parts = []
    start = text.find("<svg")
    while start >= 0:
        end = text.index("</svg>", start) + len("</svg>")
        parts.append(text[start:end])
        start = text.find("<svg", end)
    return parts


class PageContent(unittest.TestCase):
    """The page the tool writes, read back as HTML."""

    def test_fixture_marks_cells_and_counters(self):
        result, out = make_page(work_dir("fixture"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(out, result.stdout)
        self.assertEqual(result.stderr, "")
        text = open(out, encoding="utf-8").read()
        page = Page(text)
        self.assertEqual(page.marks, FIXTURE_MARKS)
        # Every arrow is a line with an arrow head of its team colour (pale
        # for an intercepted pass).
        heads = [a.get("marker-end") for t, a in page.elements if t == "line" and "pass" in (a.get("class") or "")]
        self.assertEqual(sorted(heads), ["url(#head-l)"] * 4 + ["url(#head-r)"] * 2 +
                         ["url(#pale-head-l)", "url(#pale-head-r)"])
        defined = {a["id"] for t, a in page.elements if t == "marker"}
        self.assertTrue({h[5:-1] for h in heads} <= defined, defined)
        ids = [a["id"] for t, a in page.elements if "id" in a]
        self.assertEqual(len(ids), len(set(ids)), ids)
        dashes = {a["data-result"]: a.get("stroke-dasharray") for t, a in page.elements
                  if t == "line" and "pass" in (a.get("class") or "")}
        self.assertEqual(len(set(dashes.values())), 3, dashes)  # three styles
        # Heat maps: 9 x 14 cells each; the counts add up to each team's events.
        self.assertEqual(len(page.cells), 2 * 9 * 14)
        self.assertEqual(page.cell_total(0), FIXTURE_EVENTS["l"])
        self.assertEqual(page.cell_total(1), FIXTURE_EVENTS["r"])
        # The kick-off at the centre spot is in column 5, row 7 (cell 59).
        centre = [c for c in page.cells[:126] if c["data-column"] == "5" and c["data-row"] == "7"]
        self.assertEqual(centre[0]["data-count"], "1")
        # Counters side by side, figures with two decimals, null as a dash.
        self.assertEqual(page.counter_rows["pass_count"], ["5", "3"])
        self.assertEqual(page.counter_rows["cycles_have_ball"], ["63", "0"])
        self.assertEqual(page.counter_rows["percent_success_pass"], ["60.00", "66.67"])
        self.assertEqual(page.counter_rows["percent_dribble"], ["18.18", "–"])
        title = "".join(page.text)
        self.assertIn("Kolvado 1 : 0 Opponent", title)
        self.assertIn("480 cycles", title)
        # Four pictures of the pitch, each well-formed SVG with the goals drawn.
        fragments = svg_fragments(text)
        pitches = [f for f in fragments if 'class="pitch' in f]
        self.assertEqual(len(pitches), 4)
        for fragment in fragments:
            root = ET.fromstring(fragment)
            self.assertTrue(root.tag.endswith("svg"))
        for fragment in pitches:
            self.assertEqual(fragment.count('class="goal"'), 2)
            self.assertEqual(fragment.count('class="penalty-area"'), 2)
            self.assertIn('viewBox="-56.5 -38 113 76"', fragment)
        # Self-contained: nothing is fetched.
        for tag, attrs in page.elements:
            for name in ("src", "href"):
                self.assertNotIn(name, attrs, (tag, attrs))
        self.assertEqual(page.count("script"), 0)
        self.assertEqual(page.count("link"), 0)

    def test_the_coach_s_own_export(self):
        # data/passage holds what the coach writes for the scripted passage of
        # its export tests (they check that it still does).
        folder = work_dir("passage")
        out = os.path.join(folder, "match_report.html")
        result = run_tool(os.path.join(DATA, "passage", "events.csv"), os.path.join(DATA, "passage", "summary.json"),
                          "-o", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        page = Page(open(out, encoding="utf-8").read())
        self.assertEqual(page.marks, {
            ("l", "pass", "completed"): 2, ("l", "pass", "intercepted"): 1, ("l", "pass", "open"): 1,
            ("l", "dribble", "kept"): 1, ("l", "shot", "goal"): 1,
            ("r", "pass", "completed"): 2, ("r", "pass", "stopped"): 1, ("r", "shot", "caught"): 1})
        self.assertEqual((page.cell_total(0), page.cell_total(1)), (6, 4))
        summary = json.load(open(os.path.join(DATA, "passage", "summary.json")))
        for key, value in summary["teams"]["ours"]["counters"].items():
            self.assertEqual(page.counter_rows[key], [str(value), str(summary["teams"]["theirs"]["counters"][key])])
        self.assertEqual(page.counter_rows["percent_success_pass"], ["66.67", "66.67"])
        self.assertIn("Kolvado 1 : 0 Opponent", "".join(page.text))
        self.assertIn("61 cycles", "".join(page.text))

    def test_match_without_events(self):
        result, out = make_page(work_dir("empty"), HEADER, empty_summary())
        self.assertEqual(result.returncode, 0, result.stderr)
        page = Page(open(out, encoding="utf-8").read())
        self.assertEqual(page.marks, {})
        self.assertEqual(len(page.cells), 2 * 9 * 14)
        self.assertEqual(page.cell_total(0) + page.cell_total(1), 0)
        self.assertEqual(len([1 for t, a in page.elements if t == "svg" and "pitch" in (a.get("class") or "")]), 4)
        self.assertEqual(page.counter_rows["pass_count"], ["0", "0"])
        self.assertEqual(page.counter_rows["average_cycles_hold_ball"], ["–", "–"])
        self.assertIn("Kolvado 0 : 0 Opponent", "".join(page.text))

    def test_grid_of_the_summary(self):
        summary = empty_summary()
        summary["grid"] = {"cell_width": 21, "cell_height": 17}
        result, out = make_page(work_dir("grid"), HEADER + "pass,l,4,10,play_on,-52.5,-34,l,9,12,0,0,1,1,\n",
                                summary)
        self.assertEqual(result.returncode, 0, result.stderr)
        page = Page(open(out, encoding="utf-8").read())
        self.assertEqual(len(page.cells), 2 * 5 * 4)
        corner = [c for c in page.cells[:20] if c["data-column"] == "1" and c["data-row"] == "1"]
        self.assertEqual(corner[0]["data-count"], "1")

    def test_names_are_text_not_markup(self):
        summary = empty_summary('<script>alert("x")</script>', 'A&B "quoted"')
        result, out = make_page(work_dir("names"), HEADER, summary)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = open(out, encoding="utf-8").read()
        page = Page(text)
        self.assertEqual(page.count("script"), 0)
        self.assertIn('<script>alert("x")</script>', "".join(page.text))
        self.assertIn('A&B "quoted"', "".join(page.text))
        for fragment in svg_fragments(text):
            ET.fromstring(fragment)

    def test_bad_rows_are_skipped_and_named(self):
        rows = [
            "pass,l,4,10,play_on,1,2,l,9,12,5,6,1,,",        # good
            "header_kick,l,4,10,play_on,1,2,,,,,,0,,",       # unknown type
            "pass,x,4,10,play_on,1,2,,,,,,0,,",              # side
            "pass,l,four,10,play_on,1,2,,,,,,0,,",           # number
            "shot_goal,r,4,10,play_on,nan,2,,,,,,1,,",       # not finite
            "pass,l,4,10,play_on,1,2,l,9,12,5,,1,,",         # X2 without Y2
            "dribble,r,4,10,play_on,1,2,r,4,12,5,6,1,3,4,5",  # too many fields
            "dribble,r,5,20,play_on,-1,-2,r,5,25,-5,-6,1,,",  # good
        ]
        result, out = make_page(work_dir("bad"), HEADER + "\n".join(rows) + "\n", empty_summary())
        self.assertEqual(result.returncode, 0, result.stderr)
        page = Page(open(out, encoding="utf-8").read())
        self.assertEqual(page.marks, {("l", "pass", "completed"): 1, ("r", "dribble", "kept"): 1})
        warnings = result.stderr.strip().splitlines()
        self.assertEqual(len(warnings), 6, result.stderr)  # five named, then the total
        self.assertIn("line 3 skipped: unknown Type 'header_kick'", warnings[0])
        self.assertIn("6 rows skipped in all", warnings[-1])

    def test_inputs_that_cannot_be_used(self):
        folder = work_dir("unusable")
        good_summary = write(os.path.join(folder, "good.json"), json.dumps(empty_summary()))
        good_events = write(os.path.join(folder, "good.csv"), HEADER)
        cases = [
            ("no event table", [os.path.join(folder, "none.csv"), good_summary], "cannot read the event table"),
            ("not an event table", [write(os.path.join(folder, "other.csv"), "a,b\n1,2\n"), good_summary],
             "no column Type"),
            ("no summary", [good_events, os.path.join(folder, "none.json")], "cannot read the match summary"),
            ("summary not JSON", [good_events, write(os.path.join(folder, "bad.json"), "{nope")],
             "is not valid JSON"),
            ("summary not an object", [good_events, write(os.path.join(folder, "list.json"), "[1]")],
             "no object at the top"),
        ]
        for name, inputs, message in cases:
            out = os.path.join(folder, "page.html")
            result = run_tool(*inputs, "-o", out)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn(message, result.stderr, name)
            self.assertFalse(os.path.exists(out), name)
        result = run_tool(good_events, good_summary, "-o", os.path.join(folder, "missing", "page.html"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write the page", result.stderr)

    def test_default_paths(self):
        folder = work_dir("defaults")
        os.makedirs(os.path.join(folder, "datacomp"))
        shutil.copy(os.path.join(DATA, "events.csv"), os.path.join(folder, "datacomp"))
        shutil.copy(os.path.join(DATA, "summary.json"), os.path.join(folder, "datacomp"))
        result = subprocess.run([sys.executable, ARGS.tool], cwd=folder, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("./datacomp/match_report.html (17 events)", result.stdout)
        self.assertTrue(os.path.getsize(os.path.join(folder, "datacomp", "match_report.html")) > 10000)


# ---- the browser ----

CHROMIUM_NAMES = ("chromium", "chromium-browser")

# Appended to a copy of a page: reports what was laid out, as JSON in a
# <pre id="render-check">, for --dump-dom to show.
CHECK_SCRIPT = """
<script>
(function () {
  var report = {errors: [], marks: {}, zero_size_marks: 0, pitches: []};
  window.addEventListener('error', function (e) { report.errors.push(String(e.message)); });
  try {
    document.querySelectorAll('svg.pitch').forEach(function (svg) {
      var r = svg.getBoundingClientRect();
      report.pitches.push([Math.round(r.width), Math.round(r.height)]);
    });
    document.querySelectorAll('svg .mark').forEach(function (m) {
      var key = m.dataset.team + ' ' + m.dataset.kind + ' ' + m.dataset.result;
      report.marks[key] = (report.marks[key] || 0) + 1;
      var b = m.getBBox();
      if (!(b.width > 0 || b.height > 0)) report.zero_size_marks++;
    });
  } catch (e) { report.errors.push(String(e)); }
  var pre = document.createElement('pre');
  pre.id = 'render-check';
  pre.textContent = JSON.stringify(report);
  document.body.appendChild(pre);
})();
</script>
"""


def find_chromium():
    for name in CHROMIUM_NAMES:
        path = shutil.which(name)
        if path:
            return path
    return None


def install_chromium():
    """Debian's chromium, when this runs as root; a reason when it cannot."""
    if not hasattr(os, "geteuid") or os.geteuid() != 0:
        return "chromium is not installed and this test does not run as root (apt-get install chromium)"
    if not shutil.which("apt-get"):
        return "chromium is not installed and there is no apt-get to install it"
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    print("installing Debian's chromium ...", flush=True)
    try:
        for command in (["apt-get", "update", "-qq"],
                        ["apt-get", "install", "-y", "-qq", "-o", "DPkg::Lock::Timeout=300", "chromium"]):
            result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=900)
            if result.returncode != 0:
                return "cannot install chromium: %s failed: %s" % (" ".join(command[:2]),
                                                                   result.stderr.strip()[-300:])
    except (OSError, subprocess.TimeoutExpired) as error:
        return "cannot install chromium: %s" % error
    return None


def chromium_command(binary, profile, *extra):
    command = [binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--hide-scrollbars"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
    return command + list(extra)


def run_chromium(*extra):
    profile = tempfile.mkdtemp(prefix="report-chromium-")
    try:
        return subprocess.run(chromium_command(ARGS.chromium, profile, *extra), capture_output=True, text=True,
                              timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def png_pixels(path):
    """Width, height and the RGB(A) rows of a PNG of 8-bit colour."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    idat = b""
    width = height = channels = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unexpected PNG kind %d/%d" % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def colour_share(path, rgb, tolerance=12):
    """Share of the pixels within tolerance of a colour (every 4th pixel)."""
    width, height, channels, rows = png_pixels(path)
    hits = total = 0
    for row in rows:
        for x in range(0, width, 4):
            r, g, b = row[x * channels:x * channels + 3]
            total += 1
            if abs(r - rgb[0]) <= tolerance and abs(g - rgb[1]) <= tolerance and abs(b - rgb[2]) <= tolerance:
                hits += 1
    return width, height, hits / max(total, 1)


class Browser(unittest.TestCase):
    """The pages as headless Chromium lays them out."""

    def render_check(self, out):
        checked = out.replace(".html", "_checked.html")
        text = open(out, encoding="utf-8").read()
        write(checked, text.replace("</body>", CHECK_SCRIPT + "</body>"))
        result = run_chromium("--virtual-time-budget=5000", "--dump-dom", "file://" + checked)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        start = result.stdout.index('<pre id="render-check">') + len('<pre id="render-check">')
        end = result.stdout.index("</pre>", start)
        return json.loads(html.unescape(result.stdout[start:end])), result.stdout

    def test_fixture_page_renders_every_mark(self):
        result, out = make_page(work_dir("browser_fixture"))
        self.assertEqual(result.returncode, 0, result.stderr)
        report, _ = self.render_check(out)
        self.assertEqual(report["errors"], [])
        expected = {" ".join(k): v for k, v in FIXTURE_MARKS.items()}
        self.assertEqual(report["marks"], expected)
        self.assertEqual(report["zero_size_marks"], 0)
        self.assertEqual(len(report["pitches"]), 4)
        for width, height in report["pitches"]:
            self.assertGreater(width, 300)
            self.assertAlmostEqual(width / height, 113 / 76, delta=0.05)
        # The page itself, without the check, as the browser parsed it.
        dom = run_chromium("--dump-dom", "file://" + out)
        self.assertEqual(dom.returncode, 0)
        self.assertEqual(Page(dom.stdout).marks, FIXTURE_MARKS)

    def test_screenshot_shows_the_pitch(self):
        result, out = make_page(work_dir("browser_shot"))
        self.assertEqual(result.returncode, 0, result.stderr)
        shot = os.path.join(os.path.dirname(out), "shot.png")
        taken = run_chromium("--window-size=1100,1400", "--screenshot=" + shot, "file://" + out)
        self.assertEqual(taken.returncode, 0, taken.stderr[-2000:])
        width, height, green = colour_share(shot, (0x2f, 0x6b, 0x3a))
        self.assertEqual((width, height), (1100, 1400))
        self.assertGreater(green, 0.25)  # the pitches fill much of the first screen

    def test_match_without_events_renders(self):
        result, out = make_page(work_dir("browser_empty"), HEADER, empty_summary())
        self.assertEqual(result.returncode, 0, result.stderr)
        report, dom = self.render_check(out)
        self.assertEqual(report["errors"], [])
        self.assertEqual(report["marks"], {})
        self.assertEqual(len(report["pitches"]), 4)
        self.assertGreater(report["pitches"][0][0], 300)
        page = Page(dom)
        self.assertEqual(page.counter_rows["pass_count"], ["0", "0"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("mode", choices=("page", "browser"))
    ARGS, _ = parser.parse_known_args()
    ARGS.tool = os.path.abspath(ARGS.tool)
    ARGS.work = os.path.abspath(ARGS.work)
    os.makedirs(ARGS.work, exist_ok=True)
    if ARGS.mode == "browser":
        ARGS.chromium = find_chromium()
        if ARGS.chromium is None:
            reason = install_chromium()
            ARGS.chromium = find_chromium()
            if ARGS.chromium is None:
                print("SKIPPED: no headless browser for the page test: %s" % (reason or "chromium not found"))
                return SKIP
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(PageContent if ARGS.mode == "page" else Browser)
    outcome = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if outcome.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
