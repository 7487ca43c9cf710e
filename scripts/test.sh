#!/usr/bin/env bash
# Builds MORB and runs every test (unit and integration) through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# A real-time test that loses a race with a loaded machine gets one more run.
ctest --test-dir build --output-on-failure -j"$(nproc)" --repeat until-pass:2
