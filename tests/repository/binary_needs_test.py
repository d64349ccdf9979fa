"""The coach binary can be taken to another machine: the shared libraries it
names (readelf -d, its NEEDED entries) are the C and C++ runtime's, the
sanitizers' in a test build, and any other only where README.md's section on
running the coach says that it is needed (and how to do without it).

    binary_needs_test.py --coach PATH --readme README.md
"""

import argparse
import re
import subprocess
import sys

# The C and C++ runtime every Linux machine with a C++ program has.
RUNTIME = re.compile(r"^(?:libc|libm|libstdc\+\+|libgcc_s|libpthread|libdl|librt|ld-linux(?:-[\w-]+)?)\.so(?:\.\d+)*$")
# A build with the sanitizers (-DCOACH_SANITIZE=ON) is for tests only.
SANITIZERS = re.compile(r"^lib(?:asan|ubsan|tsan|lsan)\.so(?:\.\d+)*$")
SECTION = "## Running the coach"


def needed(binary):
    out = subprocess.run(["readelf", "-d", binary], check=True, capture_output=True, text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def running_section(readme):
    text = open(readme, encoding="utf-8").read()
    start = text.find(SECTION)
    if start < 0:
        return ""
    end = text.find("\n## ", start + len(SECTION))
    return text[start:end if end >= 0 else len(text)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--coach", required=True)
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()
    try:
        libraries = needed(args.coach)
    except (OSError, subprocess.CalledProcessError) as error:
        print("FAIL: cannot read the dynamic section of %s: %s" % (args.coach, error))
        return 1
    if not libraries:
        print("FAIL: %s names no shared library (not a dynamic ELF file?)" % args.coach)
        return 1
    section = running_section(args.readme)
    undocumented = [name for name in libraries
                    if not RUNTIME.match(name) and not SANITIZERS.match(name) and name not in section]
    print("the coach needs: %s" % " ".join(libraries))
    if undocumented:
        print("FAIL: the coach needs %s, which the README's \"%s\" section does not name"
              % (", ".join(undocumented), SECTION[3:]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
