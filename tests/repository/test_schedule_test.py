"""The schedule of the tests as ctest -j runs them (ctest --show-only):

- every test that plays a real match (it needs the test peers: it requires
  the fixture real_peers, or its script uses PEERS_ENV or
  scripts/real_match.sh) holds the lock real_match, so that no two overlap;
- every test whose script drives Chromium requires the fixture chromium,
  whose set-up installs the browser before any of them starts;
- most tests hold no lock, so the rest still run side by side.

    test_schedule_test.py --ctest CTEST --build BUILD_DIR
"""

import argparse
import json
import os
import subprocess
import sys

REAL_MARKS = ("PEERS_ENV", "real_match.sh")
SELF = os.path.realpath(__file__)


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def scripts_of(test):
    """The texts of the scripts a test runs (its arguments that are .py or .sh files)."""
    texts = []
    for arg in test.get("command", []):
        if arg.endswith((".py", ".sh")) and os.path.isfile(arg) and os.path.realpath(arg) != SELF:
            with open(arg, encoding="utf-8", errors="replace") as f:
                texts.append(f.read())
    return texts


def problems_of(tests):
    problems = []
    setups = {}
    for test in tests:
        for fixture in properties(test).get("FIXTURES_SETUP", []):
            setups.setdefault(fixture, []).append(test["name"])
    locked = 0
    for test in tests:
        name = test["name"]
        props = properties(test)
        required = props.get("FIXTURES_REQUIRED", [])
        is_setup = bool(props.get("FIXTURES_SETUP"))
        texts = scripts_of(test)
        real = "real_peers" in required or (not is_setup and any(m in t for t in texts for m in REAL_MARKS))
        if real:
            if "real_match" not in props.get("RESOURCE_LOCK", []):
                problems.append("%s plays a real match but holds no RESOURCE_LOCK real_match" % name)
        if props.get("RESOURCE_LOCK") or props.get("RUN_SERIAL"):
            locked += 1
        browser = not is_setup and any("chromium" in t for t in texts)
        if browser and "chromium" not in required:
            problems.append("%s drives Chromium but does not require the fixture chromium" % name)
    if any("chromium" in properties(t).get("FIXTURES_REQUIRED", []) for t in tests) and not setups.get("chromium"):
        problems.append("no test sets up the fixture chromium")
    if tests and locked * 2 > len(tests):
        problems.append("%d of %d tests hold a lock or run alone" % (locked, len(tests)))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ctest", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    shown = subprocess.run([args.ctest, "--test-dir", args.build, "--show-only=json-v1"], capture_output=True,
                           text=True, timeout=120)
    if shown.returncode != 0:
        print("FAIL: ctest --show-only ended with %d: %s" % (shown.returncode, shown.stderr[-800:]))
        return 1
    tests = json.loads(shown.stdout).get("tests", [])
    problems = problems_of(tests)
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("%d tests: real matches one at a time, browser tests after the browser's set-up" % len(tests))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
