# Sourced by the measurement commands: takes "--build DIR" out of the
# arguments (default build-bench), leaves the rest in args, and builds the
# coach and the practice server there.
bash scripts/install-deps.sh

build=build-bench
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCOACH_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target coach practice_server >/dev/null
