"""No file of the project names a folder of one particular machine: scripts
find their peers from their own place and name paths relative to the project
(or the path they really found). Lists every line that does, with its file.

    machine_paths_test.py --root PROJECT_DIR
"""

import argparse
import os
import re
import subprocess
import sys

# The top folders of a machine's own files. Written in pieces so that this
# file does not name them itself.
MACHINE_PATH = re.compile(rb"(?<![\w.~$}-])/(?:" + b"wo" + rb"rk|" + b"ro" + rb"ot|" + b"ho" + rb"me/(?!me/)[\w.-]+)/")


def project_files(root):
    """The files under version control, else every file but build folders."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True).stdout
        names = [n.decode() for n in out.split(b"\0") if n]
        if names:
            return names
    except (OSError, subprocess.CalledProcessError):
        pass
    names = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != ".git" and not d.startswith("build")]
        names.extend(os.path.relpath(os.path.join(folder, f), root) for f in files)
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    found = []
    for name in project_files(args.root):
        path = os.path.join(args.root, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if b"\0" in data[:4096]:
            continue  # not text
        for number, line in enumerate(data.split(b"\n"), 1):
            if MACHINE_PATH.search(line):
                found.append("%s:%d: %s" % (name, number, line.decode("utf-8", "replace").strip()[:160]))
    for line in found:
        print(line)
    if found:
        print("FAILED: %d lines name a folder of one machine" % len(found))
        return 1
    print("no file names a folder of one machine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
