#!/usr/bin/env bash
# Builds MORB and runs every test (unit and integration) through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# No reruns: a test that fails once is a fault to find.
ctest --test-dir build --output-on-failure -j"$(nproc)"
