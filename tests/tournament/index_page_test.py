#!/usr/bin/env python3
"""The tournament page of coach --log (index.html) in headless Chromium: it
lays out both tables with no script error, its matches link to their
folders, and a click on a column's title sorts the rows by it (again: the
other way). Exits 77 (skipped) with the reason when there is no Chromium."""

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

CHECK_SCRIPT = """
<script>
(function () {
  var report = {errors: [], tables: {}, orders: [], links: []};
  window.addEventListener('error', function (e) { report.errors.push(String(e.message)); });
  try {
    document.querySelectorAll('table').forEach(function (t) { report.tables[t.id] = t.tBodies[0].rows.length; });
    var matches = document.getElementById('matches');
    var first = function () {
      return Array.prototype.map.call(matches.tBodies[0].rows, function (r) { return r.cells[0].textContent; });
    };
    report.orders.push(first());
    matches.tHead.rows[0].cells[0].click();
    report.orders.push(first());
    matches.tHead.rows[0].cells[0].click();
    report.orders.push(first());
    matches.querySelectorAll('a').forEach(function (a) { report.links.push(a.getAttribute('href')); });
  } catch (e) { report.errors.push(String(e)); }
  var pre = document.createElement('pre');
  pre.id = 'render-check';
  pre.textContent = JSON.stringify(report);
  document.body.appendChild(pre);
})();
</script>
"""


def fail(message):
    print("FAIL: " + message)
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--coach", required=True)
    parser.add_argument("--corpus", required=True, help="a folder holding match_start.rcg and match_start.rcg.gz")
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
    shutil.copy(os.path.join(args.corpus, "match_start.rcg"), os.path.join(logs, "b.rcg"))
    shutil.copy(os.path.join(args.corpus, "match_start.rcg.gz"), os.path.join(logs, "c.rcg.gz"))
    with open(os.path.join(logs, "a.rcg"), "w") as f:
        f.write("ULG6\n(show x\n")
    out = os.path.join(args.work, "out")
    done = subprocess.run([args.coach, "--log", logs, "-o", out, "--no-page"], cwd=args.work,
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 1 or not os.path.exists(os.path.join(out, "index.html")):
        return fail("coach --log ended with %d (1 expected: a.rcg is damaged):\n%s" % (done.returncode, done.stderr))

    page = open(os.path.join(out, "index.html"), encoding="utf-8").read()
    checked = os.path.join(out, "index_checked.html")
    with open(checked, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", CHECK_SCRIPT + "</body>"))
    profile = tempfile.mkdtemp(prefix="index-chromium-")
    command = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--dump-dom",
               "file://" + checked]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to start as root
    try:
        shown = subprocess.run(command, capture_output=True, text=True, timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    found = re.search(r'<pre id="render-check">(.*?)</pre>', shown.stdout, re.S)
    if not found:
        return fail("the page reported nothing (chromium status %d): %s" % (shown.returncode, shown.stderr[-800:]))
    report = json.loads(html.unescape(found.group(1)))
    print(json.dumps(report))
    problems = []
    if report["errors"]:
        problems.append("script errors: %s" % report["errors"])
    if report["tables"] != {"teams": 2, "matches": 3}:
        problems.append("tables of %s rows, not 2 teams and 3 matches" % report["tables"])
    files = [os.path.join(logs, name) for name in ("a.rcg", "b.rcg", "c.rcg.gz")]
    if report["orders"] != [files, files, files[::-1]]:
        problems.append("the rows in the orders %s" % report["orders"])
    if sorted(report["links"]) != ["a/", "b/", "c/"]:
        problems.append("the links %s" % report["links"])
    if problems:
        return fail("; ".join(problems))
    print("the tournament page renders, links and sorts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
