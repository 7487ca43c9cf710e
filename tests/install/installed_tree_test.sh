#!/usr/bin/env bash
# The installed tree and the Debian package: installs the build into a temporary
# prefix, makes a station there with the installed morb-config, runs the installed
# "morb 4" in a terminal (tmux on a private socket) against the installed
# transmitter simulator, then builds the package and looks at what it installs.
#   bash tests/install/installed_tree_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d /tmp/morb-install-test.XXXXXX)"
sim_pid=""
tmux_socket="$work/tmux.socket"
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  [ -S "$tmux_socket" ] && tmux -S "$tmux_socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/morb bin/morb-config bin/morb-goes-sim bin/morb-gps-sim share/man/man1/morb.1 \
         share/man/man1/morb-config.1 share/man/man1/morb-goes-sim.1 share/man/man1/morb-gps-sim.1 \
         share/man/man5/morb.toml.5 share/doc/morb/examples/morb.toml \
         share/doc/morb/examples/morb-report.service share/doc/morb/examples/morb-report.timer; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done

# The simulators speak of themselves by the names they are installed under.
for sim in morb-goes-sim morb-gps-sim; do
  usage="$("$prefix/bin/$sim" --help)"
  usage="${usage%%$'\n'*}"
  case "$usage" in "usage: $sim "*) ;; *) fail "$sim --help begins \"$usage\"" ;; esac
done

station="$work/station"
# No GPS, and slots that never transmit, so no transmit window holds the run up.
"$prefix/bin/morb-config" init "$station" system.gps_enabled=false gps.kind=0 \
  goes.bathy.interval=00:00:00 goes.met.interval=00:00:00 >/dev/null
"$prefix/bin/morb-goes-sim" --model sutron --link "$station/goes.tty" --log "$station/goes.in" \
  >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$station/goes.tty" ] && break; sleep 0.1; done
[ -e "$station/goes.tty" ] || fail "morb-goes-sim did not start: $(cat "$work/sim.out")"
cat >"$station/morb.toml" <<TOML
[ports]
"0x3F8" = "$station/goes.tty"
[clock]
mode = "virtual"
TOML
"$prefix/bin/morb-config" check "$station" >"$work/check.out" || fail "check: $(cat "$work/check.out")"

tmux -S "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$station' && TERM=xterm '$prefix/bin/morb' 4; echo \$? >'$work/status'; sleep 60"
screen=""
for _ in $(seq 300); do
  screen="$(tmux -S "$tmux_socket" capture-pane -p)"
  case "$screen" in *"Hit any key to continue>"*) break ;; esac
  sleep 0.1
done
case "$screen" in *"GOES SYSTEM STATUS"*"Hit any key to continue>"*) ;; *) fail "no status listing: $screen" ;; esac
tmux -S "$tmux_socket" send-keys -l x
for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "morb 4 ended with status $(cat "$work/status" 2>/dev/null)"
tmux -S "$tmux_socket" kill-server
[ "$(cat "$station/goes.in")" = "$(printf '?\rG\rS2\rS1\r?\r')" ] || fail "the simulator received $(od -c "$station/goes.in")"

# The example service's command as written, only the paths moved to this tree:
# it runs with no terminal at all and its journal is time-stamped plain lines.
exec_start="$(sed -n 's/^ExecStart=//p' "$prefix/share/doc/morb/examples/morb-report.service")"
[ -n "$exec_start" ] || fail "the example service has no ExecStart"
exec_start="${exec_start//\/usr\/bin\//$prefix/bin/}"
exec_start="${exec_start//\/srv\/ship/$station}"
set +e
(cd / && $exec_start </dev/null >"$work/journal.out" 2>"$work/journal.err")
service_status=$?
set -e
[ "$service_status" != 2 ] || fail "the service's run was refused: $(cat "$work/journal.err")"
[ -s "$work/journal.out" ] || fail "the service's run wrote no journal: $(cat "$work/journal.err")"
bad="$(grep -Ev '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z [ -~]*$' "$work/journal.out" || true)"
[ -z "$bad" ] || fail "journal lines not stamped plain text: $bad"

# The package, made in a directory of its own so the build tree stays as it was.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb="$(ls "$work"/package/morb_*.deb)"
contents="$(dpkg-deb --contents "$deb")"
for f in ./usr/bin/morb ./usr/bin/morb-config ./usr/bin/morb-goes-sim ./usr/bin/morb-gps-sim \
         ./usr/share/man/man1/morb.1 ./usr/share/man/man1/morb-goes-sim.1 \
         ./usr/share/man/man1/morb-gps-sim.1 ./usr/share/man/man5/morb.toml.5 \
         ./usr/share/doc/morb/examples/morb.toml ./usr/share/doc/morb/copyright \
         ./usr/share/doc/morb/examples/morb-report.service ./usr/share/doc/morb/examples/morb-report.timer; do
  grep -q " $f\$" <<<"$contents" || fail "the package does not install $f"
done
depends="$(dpkg-deb --field "$deb" Depends)"
for lib in libncurses libtomlplusplus libfmt; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
# The print system is loaded only when a queue printer is used, the gpsd client
# only when gpsd is the GPS source.
grep -q "libgps" <<<"$depends" && fail "the package depends on libgps, which only the gpsd source loads: $depends"
recommends="$(dpkg-deb --field "$deb" Recommends)"
for lib in libcups2 libgps; do
  grep -q "$lib" <<<"$recommends" || fail "the package does not recommend $lib: $recommends"
done
echo "installed tree runs morb 4; package installs:"
awk '{print $NF}' <<<"$contents" | grep -v '/$'
