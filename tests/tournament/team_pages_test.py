#!/usr/bin/env python3
"""The index's team filter and the team pages of coach --log in headless
Chromium: choosing a team shows only its row and its matches, every team
page lays out its tables and pictures with no script error and fetches
nothing, two teams whose names make the same file name get two files.
Exits 77 (skipped) with the reason when there is no Chromium."""

import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

FILTER_SCRIPT = """
<script>
(function () {
  var report = {errors: [], choices: {}, links: []};
  window.addEventListener('error', function (e) { report.errors.push(String(e.message)); });
  var shown = function (id, column) {
    return Array.prototype.filter.call(document.getElementById(id).tBodies[0].rows, function (r) {
      return r.style.display !== 'none';
    }).map(function (r) { return r.cells[column].textContent; });
  };
  try {
    var filter = document.getElementById('team-filter');
    Array.prototype.forEach.call(filter.options, function (option) {
      filter.value = option.value;
      filter.dispatchEvent(new Event('change'));
      report.choices[option.value] = {teams: shown('teams', 0), matches: shown('matches', 1)};
    });
    document.getElementById('teams').querySelectorAll('a').forEach(function (a) {
      report.links.push([a.textContent, a.getAttribute('href')]);
    });
  } catch (e) { report.errors.push(String(e)); }
  var pre = document.createElement('pre');
  pre.id = 'render-check';
  pre.textContent = JSON.stringify(report);
  document.body.appendChild(pre);
})();
</script>
"""

PAGE_SCRIPT = """
<script>
(function () {
  var report = {errors: [], title: '', tables: [], pictures: {}, links: []};
  window.addEventListener('error', function (e) { report.errors.push(String(e.message)); });
  try {
    report.title = document.querySelector('h1').textContent;
    report.record = document.getElementById('record').textContent;
    document.querySelectorAll('table').forEach(function (t) { report.tables.push(t.tBodies[0].rows.length); });
    document.querySelectorAll('svg').forEach(function (s) {
      var box = s.getBoundingClientRect();
      report.pictures[s.id] = [Math.round(box.width), Math.round(box.height), s.querySelectorAll('*').length];
    });
    document.querySelectorAll('a').forEach(function (a) { report.links.push(a.getAttribute('href')); });
  } catch (e) { report.errors.push(String(e)); }
  var pre = document.createElement('pre');
  pre.id = 'render-check';
  pre.textContent = JSON.stringify(report);
  document.body.appendChild(pre);
})();
</script>
"""


def render(chromium, path, script):
    """The report the script appended to the page at path leaves in the DOM."""
    checked = path + ".checked.html"
    with open(path, encoding="utf-8") as f:
        page = f.read()
    with open(checked, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", script + "</body>"))
    profile = tempfile.mkdtemp(prefix="team-pages-chromium-")
    command = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--dump-dom",
               "file://" + checked]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to start as root
    try:
        shown = subprocess.run(command, capture_output=True, text=True, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
        os.unlink(checked)
    found = re.search(r'<pre id="render-check">(.*?)</pre>', shown.stdout, re.S)
    if not found:
        raise RuntimeError("%s reported nothing (chromium status %d): %s" % (path, shown.returncode,
                                                                          shown.stderr[-800:]))
    return json.loads(html.unescape(found.group(1)))


def renamed(source, target, left, right):
    """A copy of the log source whose teams are named left and right."""
    with open(source, encoding="latin-1") as f:
        text = f.read()
    text = re.sub(r"^\(team (\d+) Home Away ", lambda m: "(team %s %s %s " % (m.group(1), left, right), text,
                  flags=re.M)
    with open(target, "w", encoding="latin-1") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--coach", required=True)
    parser.add_argument("--corpus", required=True, help="a folder holding match_start.rcg (teams Home and Away)")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        print("SKIPPED: no chromium on PATH (scripts/install-deps.sh --browser, or the set-up test browser_install, "
              "installs Debian's chromium as root)")
        return SKIP

    shutil.rmtree(args.work, ignore_errors=True)
    logs = os.path.join(args.work, "logs")
    os.makedirs(logs)
    start = os.path.join(args.corpus, "match_start.rcg")
    # Three teams, two of whose names make the same file name; one more
    # whose name a page must escape.
    renamed(start, os.path.join(logs, "a.rcg"), "Home", "Away")
    renamed(start, os.path.join(logs, "b.rcg"), "Home", "Visitors+1")
    renamed(start, os.path.join(logs, "c.rcg"), "Visitors_1", "<b>Away")
    out = os.path.join(args.work, "out")
    done = subprocess.run([args.coach, "--log", logs, "-o", out], cwd=args.work, capture_output=True, text=True,
                          timeout=120)
    if done.returncode != 0:
        print("FAIL: coach --log ended with %d:\n%s" % (done.returncode, done.stderr))
        return 1
    files = {"Home": "Home.html", "Away": "Away.html", "Visitors+1": "Visitors_1.html",
             "Visitors_1": "Visitors_1_2.html", "<b>Away": "_b_Away.html"}
    problems = []
    made = sorted(os.listdir(os.path.join(out, "teams")))
    if made != sorted(files.values()):
        problems.append("teams/ holds %s, not %s" % (made, sorted(files.values())))

    report = render(chromium, os.path.join(out, "index.html"), FILTER_SCRIPT)
    print(json.dumps(report))
    if report["errors"]:
        problems.append("index.html: script errors: %s" % report["errors"])
    path = lambda name: os.path.join(logs, name)
    matches_of = {"Home": ["a", "b"], "Away": ["a"], "Visitors+1": ["b"], "Visitors_1": ["c"], "<b>Away": ["c"]}
    expected = {team: {"teams": [team], "matches": sorted(m)} for team, m in matches_of.items()}
    expected[""] = {"teams": sorted(files), "matches": ["a", "b", "c"]}
    got = {team: {"teams": sorted(c["teams"]), "matches": sorted(c["matches"])} for team, c in report["choices"].items()}
    if got != expected:
        problems.append("the filter shows %s, not %s" % (got, expected))
    if sorted(report["links"]) != sorted([team, "teams/" + f] for team, f in files.items()):
        problems.append("the team table links %s" % report["links"])

    for team, name in files.items():
        page_path = os.path.join(out, "teams", name)
        text = open(page_path, encoding="utf-8").read()
        if re.search(r"<(script|img|link|iframe)\b|https?:", text):
            problems.append("%s fetches or runs something: it must stand alone" % name)
        if "<b>Away</h1>" in text or "<b>Away</td>" in text:
            problems.append("%s does not escape a team's name" % name)
        page = render(chromium, page_path, PAGE_SCRIPT)
        print(name, json.dumps(page))
        if page["errors"]:
            problems.append("%s: script errors: %s" % (name, page["errors"]))
        if "%" in page["record"] and not re.search(r"possession \d+\.\d%", page["record"]):
            problems.append("%s: a possession share without a number: %s" % (name, page["record"]))
        if page["title"].strip() != team:
            problems.append("%s is titled %r, not %r" % (name, page["title"], team))
        played = len(matches_of[team])
        if not page["tables"] or page["tables"][0] != played:
            problems.append("%s lists %s matches, not %d" % (name, page["tables"][:1], played))
        for picture in ("match-chart", "heat-map", "pass-network"):
            size = page["pictures"].get(picture)
            if not size or size[0] < 150 or size[1] < 100 or size[2] < 5:
                problems.append("%s: the picture %s is laid out as %s" % (name, picture, size))
        wanted = sorted(["../index.html"] + ["../%s/match_report.html" % m for m in matches_of[team]])
        if sorted(page["links"]) != wanted:
            problems.append("%s links %s, not %s" % (name, page["links"], wanted))
        for link in page["links"]:
            if not os.path.exists(os.path.join(out, "teams", link)):
                problems.append("%s links %s, which is not there" % (name, link))
    if problems:
        print("FAIL: " + "; ".join(problems))
        return 1
    print("the team filter and the team pages render, filter and link")
    return 0


if __name__ == "__main__":
    sys.exit(main())
