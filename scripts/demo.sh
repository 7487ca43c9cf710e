#!/usr/bin/env bash
# Builds MORB and starts it on a freshly made sample station directory, with the
# transmitter simulator on a pseudo-terminal in place of the real transmitter.
#   bash scripts/demo.sh            interactive run (what an operator starts)
#   bash scripts/demo.sh 4          the transmitter status listing only
#   MORB_DEMO_MODEL=synergetics bash scripts/demo.sh 4
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

station="$(pwd)/build/demo-station"
rm -rf "$station"
build/make-station --model "${MORB_DEMO_MODEL:-sutron}" "$station" >/dev/null

sim_pid=""
if [ -x build/goes-sim ]; then
  model="${MORB_DEMO_MODEL:-sutron}"
  build/goes-sim --model "$model" --link "$station/goes.tty" --log "$station/goes-sim.log" \
    >"$station/goes-sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$station/goes.tty" ] && break; sleep 0.1; done
fi
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT

cat >"$station/morb.toml" <<TOML
# Sample settings: the transmitter port (0x3F8) is the simulator's pseudo-terminal,
# and the clock is virtual, so the demo never needs the right to set the system clock.
[ports]
"0x3F8" = "$station/goes.tty"
"0x2F8" = "$station/gps.tty"

[drives]
C = "$station"

[printer]
file = "$station/printer.txt"

[clock]
mode = "virtual"

[banner]
organisation = "Demonstration station"
country = "At sea"
TOML

cd "$station"
status=0
../morb "$@" || status=$?
exit "$status"
