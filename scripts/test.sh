#!/usr/bin/env bash
# Builds MORB and runs every test (unit and integration) through CTest.
#   bash scripts/test.sh                      the developers' build, build/
#   bash scripts/test.sh --sanitize address   under ASan and UBSan, in build-asan/
#   bash scripts/test.sh --sanitize thread    under TSan, in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."
# build/, the developers' own build: the demonstration (build-demo/), the benchmark
# (build-bench/), an install build (build-release/) and the sanitizer builds keep
# theirs.
build=build
sanitize=""
case "${1:-}" in
  "") ;;
  --sanitize)
    sanitize="${2:-}"
    case "$sanitize" in
      address) build=build-asan ;;
      thread) build=build-tsan ;;
      *) echo "test.sh: --sanitize takes address or thread" >&2; exit 2 ;;
    esac ;;
  *) echo "usage: bash scripts/test.sh [--sanitize address|thread]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORB_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j"$(nproc)"
# No reruns: a test that fails once is a fault to find. Three tests a core: the
# real-time tests wait on their simulators' line pace, not on a core (on two cores
# the suite takes 69 s so and uses a fifth of them, 97 s two tests a core). An
# instrumented build is the other way round: one test a core.
jobs=$(( $(nproc) * 3 ))
[ -n "$sanitize" ] && jobs=$(nproc)
ctest --test-dir "$build" --output-on-failure -j"$jobs"
