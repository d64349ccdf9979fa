#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it is
# missing: cmake, a C++ compiler, GoogleTest and GoogleMock, ISA-L and zlib (and, with
# --bench, Google Benchmark; with --fuzz, clang and its runtime).
set -euo pipefail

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
for arg in "$@"; do
  case "$arg" in
    --bench) [ -f /usr/include/benchmark/benchmark.h ] || want+=(libbenchmark-dev) ;;
    --fuzz)
      command -v clang++ >/dev/null 2>&1 || want+=(clang)
      ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || want+=(libclang-rt-dev) ;;
    --valgrind) command -v valgrind >/dev/null 2>&1 || want+=(valgrind) ;;
  esac
done

[ ${#want[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${want[*]}; install them (apt-get install ${want[*]}) or run this as root" >&2
  exit 1
fi
echo "installing: ${want[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${want[@]}"
