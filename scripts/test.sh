#!/usr/bin/env bash
# Builds MORB and runs every test (unit and integration) through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# build/, the developers' own build: the demonstration (build-demo/), the benchmark
# (build-bench/) and an install build (build-release/) keep theirs.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# No reruns: a test that fails once is a fault to find. Two tests a core: most of
# the real-time tests wait on their simulators' line pace, not on a core (on two
# cores the suite takes 86 s so, 160 s one test a core).
ctest --test-dir build --output-on-failure -j"$(( $(nproc) * 2 ))"
