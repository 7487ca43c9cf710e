#!/usr/bin/env bash
# Builds MORB and starts it on a freshly made sample station directory, with the
# transmitter and GPS receiver simulators on pseudo-terminals in place of the real
# devices.
#   bash scripts/demo.sh            interactive run (what an operator starts)
#   bash scripts/demo.sh 4          the transmitter status listing only
#   MORB_DEMO_MODEL=synergetics bash scripts/demo.sh 4
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

station="$(pwd)/build/demo-station"
# The simulators take the line time of the station's ports (the default station has
# the transmitter at 1200 bit/s and the NMEA receiver at 4800 bit/s, both 8N1).
goes_pace="${MORB_DEMO_GOES_PACE:-1200:8N1}"
gps_pace="${MORB_DEMO_GPS_PACE:-4800:8N1}"
rm -rf "$station"
build/morb-config init "$station" goes.model="${MORB_DEMO_MODEL:-sutron}" >/dev/null

sim_pid=""
if [ -x build/goes-sim ]; then
  model="${MORB_DEMO_MODEL:-sutron}"
  build/goes-sim --model "$model" --pace "$goes_pace" --link "$station/goes.tty" --log "$station/goes-sim.log" \
    >"$station/goes-sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$station/goes.tty" ] && break; sleep 0.1; done
fi
gps_pid=""
if [ -x build/gps-sim ]; then
  # The receiver's clock runs 60 s ahead of this machine's: the demo's (virtual) PC
  # clock is set from it, as a ship's PC is set from its GPS.
  build/gps-sim --kind 2 --clock-offset 60 --pace "$gps_pace" --link "$station/gps.tty" --log "$station/gps-sim.log" \
    >"$station/gps-sim.out" 2>&1 &
  gps_pid=$!
  for _ in $(seq 50); do [ -e "$station/gps.tty" ] && break; sleep 0.1; done
fi
trap 'for p in $sim_pid $gps_pid; do kill "$p" 2>/dev/null || true; done' EXIT

cat >"$station/morb.toml" <<TOML
# Sample settings: the transmitter (0x3F8) and the GPS receiver (0x2F8) are the
# simulators' pseudo-terminals,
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
