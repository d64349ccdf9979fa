#!/usr/bin/env python3
# The match page as headless Chromium draws it: the pages of the test matches
# (written by page_sample) load with no script error, and every part is
# drawn from the data the page holds.
"""usage: page_browser_test.py --sample PAGE_SAMPLE --work DIR
       page_browser_test.py --install

Installs Debian's chromium when it is missing and this runs as root; exits
77 (skipped) with a message when no browser can be had. With --install it
only installs the browser (the set-up of every browser test), says why when
it cannot, and exits 0 either way: the tests then say it again as they skip.
"""

import argparse
import html
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SKIP = 77
ARGS = None  # set in main()

CHROMIUM_NAMES = ("chromium", "chromium-browser")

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
    profile = tempfile.mkdtemp(prefix="page-chromium-")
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


def colour_shares(path, colours, tolerance=12):
    """Share of the pixels within tolerance of each colour (every 4th pixel)."""
    width, height, channels, rows = png_pixels(path)
    hits = dict.fromkeys(colours, 0)
    total = 0
    for row in rows:
        for x in range(0, width, 4):
            r, g, b = row[x * channels:x * channels + 3]
            total += 1
            for name, rgb in colours.items():
                if abs(r - rgb[0]) <= tolerance and abs(g - rgb[1]) <= tolerance and abs(b - rgb[2]) <= tolerance:
                    hits[name] += 1
    return width, height, {name: n / max(total, 1) for name, n in hits.items()}



# Put at the top of a copy of a page: collects the script errors of the page.
WATCH_SCRIPT = """<script>window.__errors = [];
window.addEventListener('error', function (e) { window.__errors.push(String(e.message)); });</script>"""

# Put at the end of the copy: reports what was drawn, as JSON in a
# <pre id="render-check">, for --dump-dom to show.
CHECK_SCRIPT = """
<script>
(function () {
  var r = {errors: window.__errors, drawn: document.body.getAttribute('data-drawn'), pwned: window.pwned || null,
           images: document.querySelectorAll('img').length, slices: 0, goals: {}, shots: {}, nodes: {}, links: {},
           marks: {}, zero_size: 0, pitches: [], timeline: null, title: document.querySelector('h1').textContent,
           zones: [], shot_map: {}, bars: 0};
  function add(map, key) { map[key] = (map[key] || 0) + 1; }
  try {
    // The picture of every pass is folded away; opened, it is measured too.
    document.querySelectorAll('details').forEach(function (d) { d.open = true; });
    document.querySelectorAll('svg.heat-map').forEach(function (svg) { r.zones.push(svg.querySelectorAll('.zone').length); });
    document.querySelectorAll('svg.shot-map .shot').forEach(function (g) { add(r.shot_map, g.dataset.team); });
    r.bars = document.querySelectorAll('svg.directions .bar').length;
    r.slices = document.querySelectorAll('svg.timeline .slice').length;
    document.querySelectorAll('svg.timeline .goal-mark').forEach(function (g) { add(r.goals, g.dataset.team); });
    document.querySelectorAll('svg.timeline .shot-mark').forEach(function (g) { add(r.shots, g.dataset.team); });
    document.querySelectorAll('svg.network').forEach(function (svg) {
      r.nodes[svg.dataset.team] = svg.querySelectorAll('.node').length;
      r.links[svg.dataset.team] = svg.querySelectorAll('.link').length;
    });
    document.querySelectorAll('svg.ball-play .mark').forEach(function (m) {
      add(r.marks, m.dataset.team + ' ' + m.dataset.kind + ' ' + m.dataset.result);
      var b = m.getBBox();
      if (!(b.width > 0 || b.height > 0)) r.zero_size++;
    });
    document.querySelectorAll('svg.pitch').forEach(function (svg) {
      var b = svg.getBoundingClientRect();
      r.pitches.push([Math.round(b.width), Math.round(b.height)]);
    });
    var t = document.querySelector('svg.timeline');
    if (t) { var b = t.getBoundingClientRect(); r.timeline = [Math.round(b.width), Math.round(b.height)]; }
  } catch (e) { r.errors.push(String(e)); }
  var pre = document.createElement('pre');
  pre.id = 'render-check';
  pre.textContent = JSON.stringify(r);
  document.body.appendChild(pre);
})();
</script>
"""


def embedded_data(text):
    start = text.index('<script type="application/json" id="match-data">')
    start = text.index(">", start) + 1
    return json.loads(text[start:text.index("</script>", start)])


def expected_from(data):
    """What the page should draw, counted from its own data."""
    fields = data["event_fields"]
    marks, shots = {}, {}
    for row in data["events"]:
        e = dict(zip(fields, row))
        if e["type"].startswith("shot_"):
            kind, result = "shot", e["type"][5:]
            if result != "goal":
                shots[e["side"]] = shots.get(e["side"], 0) + 1
        elif e["type"] == "dribble":
            kind, result = "dribble", "kept"
        elif e["type"] == "pass_open":
            kind, result = "pass", "open"
        else:
            kind = "pass"
            result = "completed" if e["success"] else "intercepted" if e["side2"] else "stopped"
        key = "%s %s %s" % (e["side"], kind, result)
        marks[key] = marks.get(key, 0) + 1
    goals = {t["side"]: len(t["goals"]) for t in data["teams"] if t["goals"]}
    nodes = {t["side"]: len(t["network"]["nodes"]) for t in data["teams"]}
    links = {t["side"]: len(t["network"]["links"]) for t in data["teams"]}
    return {"slices": data["slices"], "marks": marks, "shots": shots, "goals": goals, "nodes": nodes,
            "links": links}


class Browser(unittest.TestCase):
    """The test matches' pages as headless Chromium lays them out."""

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(ARGS.work, ignore_errors=True)
        os.makedirs(ARGS.work)
        done = subprocess.run([ARGS.sample, ARGS.work], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise RuntimeError("page_sample failed: " + done.stderr)

    def render(self, name):
        page = os.path.join(ARGS.work, name)
        text = open(page, encoding="utf-8").read()
        checked = page.replace(".html", "_checked.html")
        with open(checked, "w", encoding="utf-8") as f:
            f.write(text.replace("<head>", "<head>" + WATCH_SCRIPT, 1).replace("</body>", CHECK_SCRIPT + "</body>"))
        result = run_chromium("--virtual-time-budget=5000", "--window-size=1200,900", "--dump-dom", "file://" + checked)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        start = result.stdout.index('<pre id="render-check">') + len('<pre id="render-check">')
        report = json.loads(html.unescape(result.stdout[start:result.stdout.index("</pre>", start)]))
        return report, embedded_data(text)

    def check_drawn(self, report, data):
        self.assertEqual(report["errors"], [])
        self.assertEqual(report["drawn"], "yes")
        want = expected_from(data)
        for key in ("slices", "marks", "shots", "goals", "nodes", "links"):
            self.assertEqual(report[key], want[key], key)
        self.assertEqual(report["zero_size"], 0)
        # Two pass networks, two heat maps, the shot map, two ball-play pictures.
        self.assertEqual(len(report["pitches"]), 7)
        self.assertEqual(report["zones"], [24, 24])
        self.assertEqual(report["bars"], 6)
        all_shots = {}
        for row in data["events"]:
            e = dict(zip(data["event_fields"], row))
            if e["type"].startswith("shot_") and e["x"] is not None:
                all_shots[e["side"]] = all_shots.get(e["side"], 0) + 1
        self.assertEqual(report["shot_map"], all_shots)
        for width, height in report["pitches"]:
            self.assertGreater(width, 300)
            self.assertAlmostEqual(width / height, (105 + 8) / (68 + 8), delta=0.05)
        self.assertGreater(report["timeline"][0], 600)

    def test_whole_match_draws_every_part(self):
        report, data = self.render("full.html")
        self.check_drawn(report, data)
        # The test match, independently of the page's data.
        self.assertEqual(report["slices"], 18)
        self.assertEqual(report["goals"], {"l": 1, "r": 1})
        self.assertEqual(report["shots"], {"l": 1, "r": 3})
        self.assertEqual(report["nodes"], {"l": 4, "r": 2})
        self.assertEqual(report["links"], {"l": 1, "r": 1})
        self.assertEqual(report["marks"]["l pass completed"], 4)
        self.assertEqual(report["marks"]["r shot blocked"], 1)
        self.assertEqual(" ".join(report["title"].split()), "Home 1 : 1 Away")

    def test_match_without_events_draws_empty_parts(self):
        report, data = self.render("empty.html")
        self.check_drawn(report, data)
        self.assertEqual(report["slices"], 1)
        self.assertEqual(report["marks"], {})
        self.assertEqual(report["nodes"], {"l": 0, "r": 0})

    def test_team_names_stay_text(self):
        report, data = self.render("names.html")
        self.check_drawn(report, data)
        self.assertIsNone(report["pwned"])
        self.assertEqual(report["images"], 0)
        self.assertIn("</script><script>window.pwned=1</script>", report["title"])
        self.assertIn('<!--<img src=x onerror="window.pwned=2">&', report["title"])

    def test_screenshot_shows_the_pictures(self):
        shot = os.path.join(ARGS.work, "full.png")
        taken = run_chromium("--window-size=1200,3200", "--screenshot=" + shot, "file://" + os.path.join(ARGS.work, "full.html"))
        self.assertEqual(taken.returncode, 0, taken.stderr[-2000:])
        # Each team's deep colour, as the page's data gives it (one per team name).
        data = embedded_data(open(os.path.join(ARGS.work, "full.html"), encoding="utf-8").read())
        deep = [tuple(int(t["colour"]["deep"][i:i + 2], 16) for i in (1, 3, 5)) for t in data["teams"]]
        self.assertNotEqual(deep[0], deep[1])
        width, height, shares = colour_shares(shot, {"grass": (0x2f, 0x6b, 0x3a), "left": deep[0], "right": deep[1]})
        self.assertEqual((width, height), (1200, 3200))
        self.assertGreater(shares["grass"], 0.15)  # the pitches
        self.assertGreater(shares["left"], 0.005)  # the possession bar and the timeline
        self.assertGreater(shares["right"], 0.0005)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--install", action="store_true", help="only install the browser when it is missing")
    parser.add_argument("--sample")
    parser.add_argument("--work")
    ARGS, _ = parser.parse_known_args()
    if ARGS.install:
        found = find_chromium()
        if found is None:
            reason = install_chromium()
            found = find_chromium()
            if found is None:
                print("no headless browser: %s; the browser tests are skipped" % (reason or "chromium not found"))
                return 0
        print("headless browser: %s" % found)
        return 0
    if not ARGS.sample or not ARGS.work:
        parser.error("--sample and --work are needed")
    ARGS.sample = os.path.abspath(ARGS.sample)
    ARGS.work = os.path.abspath(ARGS.work)
    ARGS.chromium = find_chromium()
    if ARGS.chromium is None:
        reason = install_chromium()
        ARGS.chromium = find_chromium()
        if ARGS.chromium is None:
            print("SKIPPED: no headless browser for the page test: %s" % (reason or "chromium not found"))
            return SKIP
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Browser)
    outcome = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if outcome.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
