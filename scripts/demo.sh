#!/usr/bin/env bash
# Builds what the demonstration needs and starts MORB in a sample station directory
# (build-demo/demo-station), with the transmitter and GPS receiver simulators on
# pseudo-terminals in place of the real devices. The station holds a MET.DAT
# observation, an XBT drop and a TESAC message, so selectors 0 to 3 send real-looking
# reports; it is kept between runs (what the runs stamped as sent stays so).
#   bash scripts/demo.sh            interactive run (what an operator starts)
#   bash scripts/demo.sh 4          the transmitter status listing only
#   bash scripts/demo.sh 1          a SHIP report from MET.DAT (2 BATHY, 3 TESAC, 0 as bufrs.cfg says)
#   MORB_DEMO_MODEL=synergetics bash scripts/demo.sh 4
#   MORB_DEMO_FRESH=1 bash scripts/demo.sh 4     start again from a new station
set -euo pipefail
cd "$(dirname "$0")/.."
step() { printf '\033[1m==> %s\033[0m\n' "$*"; }

step "Checking the Debian packages the build needs"
bash scripts/install-deps.sh
# A build directory of its own, without the tests: scripts/test.sh (build/), the
# benchmark (build-bench/) and an install build (build-release/) keep theirs, so
# running one after another rebuilds nothing of the others.
step "Configuring the build (build-demo/)"
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
step "Building morb, morb-config and the simulators (the first build takes a minute or two)"
# The build's progress lines only, so that it is seen to move; all of it goes to
# build-demo/demo-build.log, whose end is shown when the build fails.
set +e
cmake --build build-demo -j"$(nproc)" --target morb morb-config goes-sim gps-sim demo-data 2>&1 |
  tee build-demo/demo-build.log | grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)' | sed -u 's/^/    /'
build_status=${PIPESTATUS[0]}
set -e
if [ "$build_status" -ne 0 ]; then
  tail -n 40 build-demo/demo-build.log >&2
  echo "demo: the build failed (all of it in build-demo/demo-build.log)" >&2
  exit 1
fi

model="${MORB_DEMO_MODEL:-sutron}"
case "$model" in
  sutron | synergetics) ;;
  *) echo "demo: unknown MORB_DEMO_MODEL \"$model\" (valid: sutron, synergetics)" >&2; exit 2 ;;
esac
station="$(pwd)/build-demo/demo-station"
if [ "${MORB_DEMO_FRESH:-0}" != 0 ] || [ ! -e "$station/CFGOES.CFG" ]; then
  step "Making the demonstration station $station"
  rm -rf "$station"
  build-demo/morb-config init "$station" goes.model="$model" goes.name="${model^} demo" \
    bufrs.message_type=met bufrs.requested_drop=23 bufrs.call_sign=DEMO1 >/dev/null
  build-demo/demo-data "$station" | sed 's/^/    /'
else
  step "Using the station of the last run, $station (MORB_DEMO_FRESH=1 starts again)"
  if [ "$(build-demo/morb-config show "$station" goes.model | sed 's/^goes.model = "\([a-z]*\)".*/\1/')" != "$model" ]; then
    build-demo/morb-config set "$station" goes.model="$model" goes.name="${model^} demo" | sed 's/^/    /'
  fi
fi

# First transmission times well away from the present, so that no run of the demo
# meets a transmit window (a run in one waits it out and asks whether to abort):
# with the station's 3-hour intervals, BATHY 90 and MET 120 minutes from now leave
# the last slots 60 and 90 minutes behind and the next at least 89 minutes ahead.
# Now is the GPS receiver's time below (60 s ahead of this machine's), to which the
# runs set the (virtual) PC clock.
slot_time() {
  local t=$(( ($(date -u +%s) + 60 + $1 * 60) % 86400 ))
  printf '%02d:%02d:00' $(( t / 3600 )) $(( t / 60 % 60 ))
}
build-demo/morb-config set "$station" goes.bathy.interval=03:00:00 goes.bathy.time="$(slot_time 90)" \
  goes.met.interval=03:00:00 goes.met.time="$(slot_time 120)" | sed 's/^/    /'

# The simulators take the line time of the station's ports (the default station has
# the transmitter at 1200 bit/s and the NMEA receiver at 4800 bit/s, both 8N1) and
# the transmitter starts with the station's message slots, as one set up earlier.
goes_pace="${MORB_DEMO_GOES_PACE:-1200:8N1}"
gps_pace="${MORB_DEMO_GPS_PACE:-4800:8N1}"
step "Starting the $model transmitter simulator and the GPS receiver simulator"
sim_pid=""
gps_pid=""
trap 'for p in $sim_pid $gps_pid; do kill "$p" 2>/dev/null || true; done' EXIT
rm -f "$station/goes.tty" "$station/gps.tty"
build-demo/goes-sim --model "$model" --slots "$station/CFGOES.CFG" --pace "$goes_pace" --link "$station/goes.tty" \
  --log "$station/goes-sim.log" >"$station/goes-sim.out" 2>&1 &
sim_pid=$!
# The receiver's clock runs 60 s ahead of this machine's: the demo's (virtual) PC
# clock is set from it, as a ship's PC is set from its GPS.
build-demo/gps-sim --kind 2 --clock-offset 60 --pace "$gps_pace" --link "$station/gps.tty" --log "$station/gps-sim.log" \
  >"$station/gps-sim.out" 2>&1 &
gps_pid=$!
for _ in $(seq 50); do [ -e "$station/goes.tty" ] && [ -e "$station/gps.tty" ] && break; sleep 0.1; done

cat >"$station/morb.toml" <<TOML
# Sample settings: the transmitter (0x3F8) and the GPS receiver (0x2F8) are the
# simulators' pseudo-terminals, and the clock is virtual, so the demo never needs
# the right to set the system clock.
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

step "Starting morb $* in $station (build-demo/morb-config log build-demo/demo-station shows what was loaded)"
cd "$station"
status=0
../morb "$@" || status=$?
exit "$status"
