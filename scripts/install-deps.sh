#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it is
# missing: cmake, a C++ compiler, GoogleTest and GoogleMock, ISA-L and zlib, GNU parallel (and, with
# --bench, Google Benchmark; with --fuzz, clang and its runtime; with
# --browser, Chromium for the tests of the pages, as root only). When the
# test peers (the simulator's server and sample players, ../shared/peers)
# are beside the project, or with --peers, also what their build needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

want=()
command -v cmake >/dev/null 2>&1 || want+=(cmake)
command -v g++ >/dev/null 2>&1 || want+=(g++)
command -v ninja >/dev/null 2>&1 || want+=(ninja-build)
command -v python3 >/dev/null 2>&1 || want+=(python3)
[ -f /usr/include/gtest/gtest.h ] || want+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || want+=(libgmock-dev)
# Game logs: gzip files inflated with ISA-L's streaming inflate (zlib when
# ISA-L is missing; the tests write gzip files with zlib).
[ -f /usr/include/isa-l/igzip_lib.h ] || want+=(libisal-dev)
[ -f /usr/include/zlib.h ] || want+=(zlib1g-dev)
# The experiments over several machines (scripts/type_effect.sh --hosts).
command -v parallel >/dev/null 2>&1 || want+=(parallel)
for arg in "$@"; do
  case "$arg" in
    --bench) [ -f /usr/include/benchmark/benchmark.h ] || want+=(libbenchmark-dev) ;;
    --fuzz)
      command -v clang++ >/dev/null 2>&1 || want+=(clang)
      ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || want+=(libclang-rt-dev) ;;
    --valgrind) command -v valgrind >/dev/null 2>&1 || want+=(valgrind) ;;
    --browser)
      # Only the browser tests need it: a user who cannot install it is
      # told, and those tests are skipped with the reason.
      if ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
        if [ "$(id -u)" -eq 0 ]; then
          want+=(chromium)
        else
          echo "the browser tests of the pages need chromium (apt-get install chromium); without it they are skipped" >&2
        fi
      fi ;;
  esac
done

# The peers' build script installs its packages itself, all but libfl-dev
# (FlexLexer.h); they are all installed here first. Without them only the
# real-server tests suffer, so a user who cannot install them is told and
# goes on.
peers=()
peers_wanted=0
[ -f "$root/../shared/peers/build.sh" ] && peers_wanted=1
for arg in "$@"; do [ "$arg" = --peers ] && peers_wanted=1; done
if [ "$peers_wanted" = 1 ]; then
  for package in gcc g++ make cmake flex bison libboost-dev libboost-system-dev zlib1g-dev xz-utils libfl-dev; do
    if command -v dpkg-query >/dev/null 2>&1; then
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || peers+=("$package")
    fi
  done
  if [ ${#peers[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
    echo "the test peers' build needs: ${peers[*]} (apt-get install ${peers[*]}); without them the real-server tests fail" >&2
    peers=()
  fi
  want+=("${peers[@]}")
fi

[ ${#want[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${want[*]}; install them (apt-get install ${want[*]}) or run this as root" >&2
  exit 1
fi
echo "installing: ${want[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq -o DPkg::Lock::Timeout=300 "${want[@]}"
