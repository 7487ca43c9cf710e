#!/usr/bin/env bash
# Wall time, CPU and memory of MORB runs against the line-paced simulators, set
# beside the time the protocol prescribes, and the clocks MORB sets, measured by
# the simulators' byte times. Run by hand:
#   bash scripts/bench.sh [--runs N] [--only table|clock]
#
# Build: morb, goes-sim, gps-sim and morb-config are built in the bench's own
# build directory, build-bench/ (configured RelWithDebInfo the first time), or in
# MORB_BENCH_BUILD=DIR; a directory already configured is used as it is (its build
# type is printed) and never configured again. build/ is left alone unless named.
#
# Cases: the automatic selectors 0 to 4 for both transmitter models, and the
# interactive session up to its first question. Each run gets its own station
# directory (morb-config init, with a MET record, a drop, a TESAC message and a
# bufrs.cfg asking for MET by message type and for the drop), its own goes-sim and
# gps-sim paced at the station's line rates, and runs morb on a pseudo-terminal of
# 80x25. Runs go in parallel, six at a time. Prints per case the median prescribed
# time, the median wall, the median of the runs' ratios of wall to prescribed, the
# highest CPU share of wall (user + sys from wait4, which include about 3 ms for the
# harness's fork and the exec) and the highest peak RSS (the program's VmHWM, looked
# at while it runs), and beside the ratios' median their highest and the pure line
# time: the bytes both ways on the transmitter's line and those of each GPS burst
# read up to its ZDA, at their line rates, nothing waited. Exit 1 when a ratio (the
# median or the highest) exceeds 1.02, a CPU share exceeds 1%, a run did not end as
# it should, or the transmitter received other commands than the case needs (the
# lists in COMMANDS below, each command by its shape: digit runs as #, a load's text
# left out).
#
# Prescribed time, computed per run from what the simulators logged (--log: bytes
# received, --sent-log: bytes sent, --events: the port's openings), with b the line
# time of one byte (10 bits, 8N1, at 1200 bit/s for the transmitter and 4800 bit/s
# for the receiver):
#  Sutron, per command: the prompt is looked for every 500 ms after the port opens
#    (it is in by the first look), then the command, the answer and the returning
#    prompt take their bytes' b, seen at the next 500 ms look. The status read's
#    clock query "G" first waits for the PC second to lie in 3..57.
#  Synergetics: a mode query (a bare CR) costs the bytes of the CR and the mode line
#    up to its CR, then the drain: 1 s in which the line feed comes, 1 s without a
#    new byte, the line read of the line feed ending on its 3 s time-out, 1 s. The
#    status command "l" of a status read waits for the PC second to lie in 3..55
#    (the room read back right after a load does not), then costs its bytes and those
#    of the seven answer lines (on the PC clock, which the GPS set to the whole second
#    of its burst). A load is written while the program waits 100 ms
#    after ENTER.*.TEXT, "DATA " and each item and 500 ms after the ETX: it costs those
#    waits, or its bytes' line time where that is longer.
#  GPS (kind 2, read quietly in every status read and first in the session): the
#    wait from the opening (as inotify saw it: the bursts keep the receiver's own
#    clock) to the next burst (20 ms into a second, gps-sim's default --burst-delay), then the bytes up to the end of
#    its ZDA sentence; the session then shows "PC clock SET" for message_delay_ms.
#  Report mode (selectors 0-3) waits message_delay_ms (3000 ms in the default station's
#    CFSYS.CFG) before the load and after the last listing.
# The figure stops where the run ends by itself (report mode), at the listing's
# "Hit any key" (selector 4) or at the first question (the session). The TESAC run's
# pause for a DOS command is answered with Enter as soon as it shows.
#
# Clock cases, a table of their own: per case the median and the highest |error|
# in ms over its runs, the median signed error, the limit and the verdict.
#  PC clock: the session's GPS reading (up to its first question) from kind 2 (the
#    serial line) and kind 1 (the card) at 4800 and 19200 bit/s, gps-sim's burst for
#    a second leaving L = 50 or 300 ms after it (--burst-delay L), the receiver clock
#    7 s ahead of the host's, with [gps] offset_ms unset and set to L. The error is
#    the PC clock (the virtual clock: host + the offset in the station's
#    morb-clock.state, read after the reading) minus the receiver clock (host + 7 s):
#    -L without the offset, 0 with it. A run whose PC clock did not take the
#    receiver's 7 s (within 2 s) did not set it and fails.
#  Transmitter clock: the session on to the transmitter's initialisation ("N" to
#    the status question, "Y" to go on), each model at 1200 bit/s, up to the status
#    listing after it. The error is the host time at which goes-sim had the carriage
#    return of the set-clock line "Ghh mm ss" (Sutron) or of the "S" after
#    "YY MM DD hh mm ss T" (Synergetics), from its --times, on the PC clock (host +
#    the virtual offset), minus the second the line names.
#  Exit 1 when a transmitter clock is more than 10 ms off, or a PC clock more than
#  10 ms beyond the receiver's delay left unconfigured: |error + L| > 10 ms without
#  the offset, |error| > 10 ms with it.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3
only=all
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "usage: bash scripts/bench.sh [--runs N] [--only table|clock]" >&2; exit 2 ;;
  esac
done
case "$only" in all|table|clock) ;; *) echo "--only takes table or clock" >&2; exit 2 ;; esac
build="${MORB_BENCH_BUILD:-build-bench}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target morb goes-sim gps-sim morb-config >/dev/null
echo "build: $build ($(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt"))"
work="$(mktemp -d /tmp/morb-bench.XXXXXX)"
# MORB_BENCH_KEEP=1 keeps the runs' station directories (and the simulators' logs).
[ -n "${MORB_BENCH_KEEP:-}" ] && echo "runs in $work" >&2 || trap 'rm -rf "$work"' EXIT
fuzz_drop=fuzz/corpus/drop_file/extended_10_samples
python3 - "$runs" "$work" "$fuzz_drop" "$build" "$only" <<'PY'
import calendar, concurrent.futures as cf, ctypes, ctypes.util, fcntl, os, pty, re, select, signal, statistics, struct, subprocess, sys, termios, threading, time

runs, work, drop_seed = int(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
build, only = os.path.abspath(sys.argv[4]), sys.argv[5]
GOES_RATE, GPS_RATE, BITS = 1200, 4800, 10  # the default station's lines, both 8N1
B, B_GPS = BITS / GOES_RATE, BITS / GPS_RATE
PROMPT = b"\r\nCmd: \x11"
MESSAGE_DELAY = 3.0                          # the default station's message_delay_ms
DRAIN = 1.0 + 1.0 + 3.0 + 1.0                # Synergetics drain after a mode line ending CR LF
RECEIVER_AHEAD = 7                           # s: the receiver clock against the host's in the clock cases
CARD_BASE = 0x280                            # the receiver card's I/O base in the kind 1 cases
LIMIT_MS = 10.0

def met_record(date_time12, call7):
    return (date_time12 + call7 + "31234" "99123" "51234" "41598" "31012" "00///" "10123" "21001" "40123"
            "52010" "70222" "81234" "22214" "01234" "20101" "31212" "40101" "50202" "61234" "81111" "12345"
            "XYZ" "  " "  1 22333-12")

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))

def report_data(d):
    # bufrs.cfg: message type 8 (MET, for selector 0) and drop 23; the call sign.
    write(f"{d}/bufrs.cfg", struct.pack("<hi", 47, 8) + struct.pack("<hi", 364, 23) + struct.pack("<hi", 9999, 0)
          + struct.pack("<h", 0) + b"KAOU".ljust(30))
    write(f"{d}/DATA/MET.DAT", met_record("261231120005", "ABCD   ") + "\r\n" + met_record("2612311400  ", "ABCD   ") + "\r\n")
    # The drop of the drop-file fuzz seed (probe 5, drop 23, 1999-03-07 12:34, 4010 samples) and its PROBE.DIR line.
    probe = "%02d%03d%02d%02d%02d%02d%02d%04d%7s%8s%02d%-3.3s" % (5, 23, 99, 3, 7, 12, 34, 4010, "-12.508", " 145.250", 0, "ABC")
    write(f"{d}/DATA/PROBE.DIR", probe.ljust(50) + "\r\n")
    # Its extended values are 1, 2, 3, ... for 9, 10, 11, ...: the wind indicator (value
    # 332, at byte 246) becomes 1, m/s from an anemometer, since 6 is no code figure and
    # the run would wait message_delay_ms to warn that the report does not decode.
    drop = bytearray(open(drop_seed, "rb").read())
    drop[246:250] = struct.pack("<i", 1)
    write(f"{d}/DATA/05990307.023", bytes(drop))
    write(f"{d}/SDATA/TESAC.DAT", "KKXX 07129 1234/ 32530 14515 8887\r\n1 20000 31500 43500 55555 14321 WTEC\r\n")

def clear_of_window(start, span):
    # the default station's slots are every three hours from 00:15 (BATHY) and 00:45 (MET);
    # the guard holds the program from 30 s before a slot to 75 s after it: a run of up
    # to span seconds from start stays clear of both, with room.
    def clear(now):
        s = now % 10800
        return all(not (t - 90 <= s <= t + 120) for t in (900, 2700, 900 + 10800))
    return all(clear(start + k) for k in range(0, span + 1, 10))

def wait_link(path):
    for _ in range(100):
        if os.path.exists(path): return
        time.sleep(0.05)
    raise RuntimeError(path + " never came")

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
IN_OPEN = 0x20

class Opens:
    # When the program opened a terminal (inotify, as the simulators watch it): the
    # receiver's bursts come on its own clock, so a reading's wait for the next one
    # follows from the real opening.
    def __init__(self, path):
        self.times, self.stop = [], threading.Event()
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.path.realpath(path).encode(), IN_OPEN) < 0:
            raise RuntimeError("can not watch " + path)
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()
    def watch(self):
        while not self.stop.is_set():
            if not select.select([self.fd], [], [], 0.1)[0]: continue
            data, at, off = os.read(self.fd, 4096), time.time(), 0
            while off < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, off)
                off += 16 + length
                if mask & IN_OPEN: self.times.append(at)
    def close(self):
        self.stop.set(); self.thread.join(); os.close(self.fd)
        return self.times

def station(d, model="sutron", config=(), gps_args=(), gps_rate=GPS_RATE, toml=""):
    # A station directory with its simulators running; returns them.
    subprocess.run([f"{build}/morb-config", "init", d, f"goes.model={model}", *config], check=True,
                   stdout=subprocess.DEVNULL)
    report_data(d)
    sims = [subprocess.Popen([f"{build}/goes-sim", "--model", model, "--pace", f"{GOES_RATE}:8N1", "--link", f"{d}/goes.tty",
                              "--log", f"{d}/goes.in", "--sent-log", f"{d}/goes.out", "--times", f"{d}/goes.times"],
                             stdout=open(f"{d}/goes-sim.txt", "w"), stderr=subprocess.STDOUT),
            subprocess.Popen([f"{build}/gps-sim", "--kind", "2", "--pace", f"{gps_rate}:8N1", "--link", f"{d}/gps.tty",
                              "--log", f"{d}/gps.in", "--sent-log", f"{d}/gps.out", "--events", f"{d}/gps.events",
                              "--times", f"{d}/gps.times", *gps_args],
                             stdout=open(f"{d}/gps-sim.txt", "w"), stderr=subprocess.STDOUT)]
    wait_link(f"{d}/goes.tty"); wait_link(f"{d}/gps.tty")
    card = "gps.kind=1" in config
    gps_port = f'"0x{CARD_BASE:X}"' if card else '"0x2F8"'
    write(f"{d}/morb.toml", f'[ports]\n"0x3F8" = "{d}/goes.tty"\n{gps_port} = "{d}/gps.tty"\n[drives]\nC = "{d}"\n'
                            f'[printer]\nfile = "{d}/printer.txt"\n[clock]\nmode = "virtual"\n' + toml)
    return sims

def drive(d, args, end_text, answers=(), refusal=None, limit=120):
    # morb in d on a pseudo-terminal of 80x25, until end_text shows (None: until it
    # ends by itself) after the answers given so far; each answer (text, reply) is
    # typed once its text shows, in order. refusal, where it shows, fails the run.
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(d)
        os.execv(f"{build}/morb", [f"{build}/morb"] + args)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    t0 = time.monotonic(); t0_wall = time.time()
    screen, t_end, ended, mark = b"", None, True, 0
    pending = list(answers)
    hwm = 0
    while True:
        if time.monotonic() - t0 > limit: ended = False; break
        r, _, _ = select.select([fd], [], [], 0.5)
        hwm = max(hwm, peak_rss_kb(pid))
        if not r: continue
        try: chunk = os.read(fd, 65536)
        except OSError: break
        if not chunk: break
        screen += chunk
        if pending and pending[0][0] in screen[mark:]:
            os.write(fd, pending[0][1]); pending.pop(0); mark = len(screen)
        if end_text and not pending and end_text in screen[mark:]:
            t_end = time.monotonic(); break
        if refusal and refusal in screen[-8192:]:
            ended = False; break
    if t_end is None: t_end = time.monotonic()
    write(f"{d}/screen.out", screen)
    if end_text or not ended: os.kill(pid, signal.SIGTERM)
    _, status, ru = os.wait4(pid, 0)
    os.close(fd)
    if not end_text and status != 0: ended = False
    return dict(t0_wall=t0_wall, wall=t_end - t0, cpu=ru.ru_utime + ru.ru_stime, rss=hwm or ru.ru_maxrss, ended=ended)

def stop(sims):
    for p in sims: p.send_signal(signal.SIGTERM); p.wait()

def run_case(model, selector, index):
    d = os.path.join(work, f"{model}-{selector or 'session'}-{index}")
    sims = station(d, model)
    while not clear_of_window(int(time.time()), 60):
        time.sleep(5)
    gps_opens = Opens(f"{d}/gps.tty")
    end_text = {None: b"Do you want to check", "4": b"Hit any key to continue>"}.get(selector)
    # The TESAC run's pause is answered; a report run that asks for a key was refused.
    answers = [] if end_text else [(b"Pause - Please enter a blank line", b"\r")]
    r = drive(d, [selector] if selector else [], end_text, answers, None if end_text else b"Hit any key to continue>")
    stop(sims)
    t0_wall = r.pop("t0_wall")
    r["prescribed"], r["line"] = prescribed(d, model, selector, t0_wall, gps_opens.close())
    r["commands"] = command_shapes(d, model)
    write(f"{d}/result.txt", repr(r) + "\n")
    return r

def peak_rss_kb(pid):
    # The program's own high-water mark: wait4's maximum is the harness's, as the
    # forked child held a copy of it until the exec.
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"): return int(line.split()[1])
    except (OSError, ValueError): pass
    return 0

def read(path):
    try: return open(path, "rb").read()
    except FileNotFoundError: return b""

class Gps:
    # The receiver's bursts as sent, one per opening of its port: each read costs the
    # wait to the burst after the opening and the bytes up to the end of its ZDA.
    def __init__(self, d, opens):
        self.bursts = [x for x in re.split(b"(?=\\$GPRMC)", read(f"{d}/gps.out")) if x.startswith(b"$GPRMC")]
        self.opens = opens
        self.next = 0
        self.line = 0.0    # the line time of the bursts read, up to their ZDA
        self.pc_lag = 0.0  # how far the PC clock is behind the host's once the GPS has set it
        # What the GPS set the virtual PC clock to, as the station keeps it (PC = host +
        # offset): exact where the estimate above is not, at a second's edge.
        state = read(f"{d}/morb-clock.state").strip()
        self.pc_offset = int(state) / 1e6 if re.fullmatch(rb"-?[0-9]+", state) else None
    def pc_time(self, t_wall):
        return t_wall + self.pc_offset if self.pc_offset is not None else t_wall - self.pc_lag
    def read_at(self, t_wall):
        burst = self.bursts[self.next] if self.next < len(self.bursts) else b""
        opened = self.opens[self.next] if self.next < len(self.opens) else t_wall
        self.next += 1
        end = burst.find(b"\r", burst.find(b"$GPZDA")) + 1
        # The clock is set to the burst's whole second when its ZDA has been read.
        self.pc_lag = 0.020 + end * B_GPS
        self.line += end * B_GPS
        return (int(opened) + 1 + 0.020 - opened) + end * B_GPS

def second_wait(t_pc, low=3, high=55):
    # Until the PC second lies in low..high.
    sec = t_pc % 60
    return 0.0 if low <= int(sec) <= high else (low - sec) % 60

def sutron_time(d, selector, t0_wall, gps):
    commands = [c + b"\r" for c in read(f"{d}/goes.in").split(b"\r")[:-1]]
    # The sent log: per exchange, the prompt at the opening, then the answer and the returning prompt.
    pieces = re.split(re.escape(PROMPT) + b".", read(f"{d}/goes.out"), flags=re.S)
    answers = pieces[1::2]
    t = 0.0
    for i, c in enumerate(commands):
        if c.startswith(b"L"): t += MESSAGE_DELAY              # the wait before the load
        if c == b"G\r": t += second_wait(gps.pc_time(t0_wall + t), 3, 57)  # the status read's clock query
        m = len(answers[i]) + len(PROMPT) if i < len(answers) else 0
        t += 0.5 + 0.5 * max(1, -(-((len(c) + m) * B) // 0.5))
        if c == b"?\r" and i + 1 < len(commands) and commands[i + 1] == b"G\r":
            t += gps.read_at(t0_wall + t)                      # the status read sets the clock first
    return t

def synergetics_time(d, selector, t0_wall, gps):
    got, sent = read(f"{d}/goes.in"), read(f"{d}/goes.out")
    # Commands as the program ended them: CR, or the ETX of a load (after "DATA " and its items).
    commands = re.findall(b"DATA [^\x03]*\x03|[^\r]*\r", got)
    # Lines as sent; the line feed of the last one never goes out when the port closes on its CR.
    answers = re.findall(b"[^\n]*\n|[^\n]+$", sent)
    t = 0.0
    a = 0
    for i, c in enumerate(commands):
        if c == b"\r":
            line = answers[a] if a < len(answers) else b""; a += 1
            t += (1 + line.find(b"\r") + 1) * B + DRAIN
            nxt = commands[i + 1:i + 3]
            if nxt == [b"\r", b"l\r"]:
                t += gps.read_at(t0_wall + t)                  # readiness, then the quiet GPS read
        elif c == b"l\r":
            if not (i > 0 and commands[i - 1].startswith(b"DATA ")):  # the room read back after a load does not wait
                t += second_wait(gps.pc_time(t0_wall + t))
            status = b"".join(answers[a:a + 7]); a += 7
            t += (2 + status.rfind(b"\r") + 1) * B
        elif c.startswith(b"ENTER."):
            t += MESSAGE_DELAY                                 # the wait before the load
            selection = c
            a += 1                                             # its "ENTER TEXT" is not read
        elif c.startswith(b"DATA "):
            # The load is written while the program waits: 100 ms after the selection, after
            # "DATA " and after each item, 500 ms after the ETX; the line carries it meanwhile.
            items = c[5:-1].split(b" ")
            waits = 0.1 + 0.1 + 0.1 * len(items) + 0.5
            t += max(waits, (len(selection) + len(c)) * B)
        else:
            t += len(c) * B
    return t

def prescribed(d, model, selector, t0_wall, gps_opens):
    # The prescribed time and the pure line time (the bytes alone).
    gps = Gps(d, gps_opens)
    if selector is None:                                       # the session: the GPS, "PC clock SET"
        return gps.read_at(t0_wall) + MESSAGE_DELAY, gps.line
    t = (sutron_time if model == "sutron" else synergetics_time)(d, selector, t0_wall, gps)
    if selector in ("0", "1", "2", "3"):
        t += MESSAGE_DELAY                                     # after the last listing
    return t, (len(read(f"{d}/goes.in")) + len(read(f"{d}/goes.out"))) * B + gps.line

def command_shapes(d, model):
    # The commands the transmitter received, each by its shape: a load's text, a
    # Sutron buffer set-up line or clock setting by a word, other digit runs of a
    # Synergetics command as #, control characters by name.
    got = read(f"{d}/goes.in")
    if model == "sutron":
        commands = got.split(b"\r")[:-1]
        words = {b"L": b"<text>", b"S": b"<slot>", b"G": b"<time>"}
        shape = lambda c: c[:2 if c[:1] in b"LS" else 1] + words[c[:1]] if len(c) > 2 and c[:1] in words else c
    else:
        commands = [c[:-1] for c in re.findall(b"DATA [^\x03]*\x03|[^\r]*\r", got)]
        shape = lambda c: b"DATA <text>" if c.startswith(b"DATA ") else re.sub(rb"[0-9]+", b"#", c)
    names = {b"": "CR", b"\x1b": "ESC", b"\x18": "CAN"}
    return [names.get(shape(c), shape(c).decode("latin-1")) for c in commands]

# What each case needs the transmitter to receive, in order. The Sutron listing asks
# whether the transmitter runs ("?"), then its status: clock, MET and BATHY slots,
# status ("G S2 S1 ?"); a load then checks the room read back ("?"), and the run
# ends on a second listing. The Synergetics listing: the mode query, then the status
# (mode query, "l"); a load asks the mode, selects the buffer, sends the text and
# reads the room back ("l").
SUTRON_LISTING = ["?", "G", "S2", "S1", "?"]
SYNERGETICS_LISTING = ["CR", "CR", "l"]
def loaded(listing, load): return listing + load + listing
COMMANDS = {
    ("sutron", "0"): loaded(SUTRON_LISTING, ["L2<text>", "?"]),
    ("sutron", "1"): loaded(SUTRON_LISTING, ["L2<text>", "?"]),
    ("sutron", "2"): loaded(SUTRON_LISTING, ["L1<text>", "?"]),
    ("sutron", "3"): loaded(SUTRON_LISTING, ["L1<text>", "?"]),
    ("sutron", "4"): SUTRON_LISTING,
    ("sutron", None): [],                                      # up to the first question: none
    ("synergetics", "0"): loaded(SYNERGETICS_LISTING, ["CR", "ENTER.MET.TEXT", "DATA <text>", "l"]),
    ("synergetics", "1"): loaded(SYNERGETICS_LISTING, ["CR", "ENTER.MET.TEXT", "DATA <text>", "l"]),
    ("synergetics", "2"): loaded(SYNERGETICS_LISTING, ["CR", "ENTER.BATHY.TEXT", "DATA <text>", "l"]),
    ("synergetics", "3"): loaded(SYNERGETICS_LISTING, ["CR", "ENTER.BATHY.TEXT", "DATA <text>", "l"]),
    ("synergetics", "4"): SYNERGETICS_LISTING,
    ("synergetics", None): [],
}


def clock_state_us(d):
    state = read(f"{d}/morb-clock.state").strip()
    return int(state) if re.fullmatch(rb"-?[0-9]+", state) else None

def clock_lines(d, word):
    return [l for l in read(f"{d}/morb-transmissions.log").decode("latin-1").splitlines() if f"CLOCK {word}" in l]

def run_pc_clock(kind, rate, delay, offset_set, index):
    d = os.path.join(work, f"pc-kind{kind}-{rate}-L{delay}-{'offset' if offset_set else 'none'}-{index}")
    config = [f"gps.kind={kind}", f"gps.line_rate={rate}"] + ([f"gps.card_base=0x{CARD_BASE:X}"] if kind == 1 else [])
    sims = station(d, config=config, gps_rate=rate, toml=f"[gps]\noffset_ms = {delay}\n" if offset_set else "",
                   gps_args=["--burst-delay", str(delay), "--clock-offset", str(RECEIVER_AHEAD)])
    while not clear_of_window(int(time.time()), 60):
        time.sleep(5)
    r = drive(d, [], b"Do you want to check")
    stop(sims)
    offset_us = clock_state_us(d)
    set_lines = clock_lines(d, "source=GPS")
    # Set, the PC clock has taken the receiver's 7 s; unset it has kept the host's.
    ok = r["ended"] and offset_us is not None and abs(offset_us / 1e6 - RECEIVER_AHEAD) < 2
    error = (offset_us / 1000 - RECEIVER_AHEAD * 1000) if ok else None
    res = dict(error=error, ok=ok, why="" if ok else "PC clock not set" if r["ended"] else "never asked",
               line=set_lines[-1] if set_lines else "")
    write(f"{d}/result.txt", repr(res) + "\n")
    return res

def byte_times(path):
    # The --times log of one direction: the bytes and their host times (s).
    bytes_, at = {"in": bytearray(), "out": bytearray()}, {"in": [], "out": []}
    for line in read(path).split(b"\n"):
        f = line.split()
        if len(f) != 3: continue
        way = f[0].decode()
        bytes_[way].append(int(f[2], 16)); at[way].append(int(f[1]) / 1e6)
    return bytes_, at

def transmitter_clock_error(d, model):
    # The set-clock line's carriage return as goes-sim had it, on the PC clock,
    # minus the second it names; None when no such line came.
    offset_us = clock_state_us(d) or 0
    got, at = byte_times(f"{d}/goes.times")
    got, at = bytes(got["in"]), at["in"]
    if model == "sutron":
        m = list(re.finditer(rb"G([0-9]{2}) ([0-9]{2}) ([ 0-9][0-9])\r", got))
        if not m: return None
        m = m[-1]
        cr_pc = at[m.end() - 1] + offset_us / 1e6
        named = int(m[1]) * 3600 + int(m[2]) * 60 + int(m[3])
        day_error = (cr_pc - named + 43200) % 86400 - 43200     # the named time of day, whatever the date
        return day_error * 1000
    m = list(re.finditer(rb"([0-9]{2}) ([0-9]{2}) ([0-9]{2}) ([0-9]{2}) ([0-9]{2}) ([0-9]{2}) T\rS\r", got))
    if not m: return None
    m = m[-1]
    yy = int(m[1])
    named = calendar.timegm((2000 + yy if yy < 96 else 1900 + yy, int(m[2]), int(m[3]), int(m[4]), int(m[5]), int(m[6])))
    if yy == 96 and abs(time.time() - named) > 86400 * 365:    # 96 stands for the year 2000
        named = calendar.timegm((2000, int(m[2]), int(m[3]), int(m[4]), int(m[5]), int(m[6])))
    return (at[m.end() - 1] + offset_us / 1e6 - named) * 1000

def run_tx_clock(model, index):
    d = os.path.join(work, f"tx-{model}-{index}")
    sims = station(d, model)
    while not clear_of_window(int(time.time()), 240):
        time.sleep(5)
    r = drive(d, [], b"Hit any key to continue>",
              [(b"Do you want to check", b"N\r"), (b"Do you want to continue initialization", b"Y\r")], limit=240)
    stop(sims)
    error = transmitter_clock_error(d, model)
    set_lines = clock_lines(d, model.capitalize())
    ok = r["ended"] and error is not None
    res = dict(error=error if ok else None, ok=ok, why="" if ok else "no set-clock line" if r["ended"] else "never ended",
               line=set_lines[-1] if set_lines else "")
    write(f"{d}/result.txt", repr(res) + "\n")
    return res

load_before = os.getloadavg()[0]
cases = [(m, s) for m in ("sutron", "synergetics") for s in ("0", "1", "2", "3", "4", None)] if only != "clock" else []
pc_cases = [(k, rate, L, o) for k in (2, 1) for rate in (4800, 19200) for L in (50, 300) for o in (False, True)]
tx_cases = ["sutron", "synergetics"]
if only == "table": pc_cases, tx_cases = [], []
def pc_name(k, rate, L, o): return f"PC kind {k} {rate} L={L}" + (" offset" if o else "")
def tx_name(m): return f"{m} set-up 1200"
if os.environ.get("MORB_BENCH_CASES"):  # e.g. "sutron:4 synergetics:session pc:2:4800:50:offset tx:sutron", to look at a few
    want = os.environ["MORB_BENCH_CASES"].split()
    cases = [(m, s) for m, s in cases if f"{m}:{s or 'session'}" in want]
    pc_cases = [c for c in pc_cases if f"pc:{c[0]}:{c[1]}:{c[2]}" + (":offset" if c[3] else "") in want]
    tx_cases = [m for m in tx_cases if f"tx:{m}" in want]
jobs = {}
with cf.ThreadPoolExecutor(max_workers=6) as pool:
    for i in range(runs):
        for m, s in cases:
            jobs[pool.submit(run_case, m, s, i)] = ("table", (m, s))
        for c in pc_cases:
            jobs[pool.submit(run_pc_clock, *c, i)] = ("pc", c)
        for m in tx_cases:
            jobs[pool.submit(run_tx_clock, m, i)] = ("tx", m)
    results = {}
    for f in cf.as_completed(jobs):
        results.setdefault(jobs[f], []).append(f.result())
bad = False
# A loaded machine stretches the walls: the load average says whether the figures mean something.
print(f"{runs} run(s) per case; load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after")
if cases:
    print(f"{'case':<24}{'prescribed s':>13}{'line s':>8}{'median wall s':>15}{'ratio':>8}{'max ratio':>10}"
          f"{'CPU % wall':>12}{'peak RSS kB':>13}")
for m, s in cases:
    rs = results[("table", (m, s))]
    # Each run's prescribed time is its own (the GPS bursts and the PC second fall
    # differently in every run): the ratio is the median of the runs' ratios.
    wall = statistics.median(r["wall"] for r in rs)
    pres = statistics.median(r["prescribed"] for r in rs)
    line = statistics.median(r["line"] for r in rs)
    ratios = [r["wall"] / r["prescribed"] if r["prescribed"] > 0 else float("inf") for r in rs]
    ratio, top = statistics.median(ratios), max(ratios)
    cpu = max(100 * r["cpu"] / r["wall"] for r in rs)
    rss = max(r["rss"] for r in rs)
    need = COMMANDS.get((m, s))
    wrong = [r["commands"] for r in rs if r["commands"] != need]
    ok = top <= 1.02 and cpu <= 1.0 and all(r["ended"] for r in rs) and not wrong
    bad |= not ok
    name = f"{m} " + (f"morb {s}" if s else "session")
    why = [w for w, v in (("ratio", top > 1.02), ("CPU", cpu > 1.0), ("ended", not all(r["ended"] for r in rs)),
                          ("commands", bool(wrong))) if v]
    print(f"{name:<24}{pres:>13.2f}{line:>8.2f}{wall:>15.2f}{ratio:>8.3f}{top:>10.3f}{cpu:>12.2f}{rss:>13}"
          + ("" if ok else "  <-- " + ", ".join(why)))
    for w in wrong[:1]:
        print(f"    received {' '.join(w)}\n    needed   {' '.join(need) if need else '(no list)'}")
clock_rows = [(pc_name(*c), results[("pc", c)], c[2] if not c[3] else 0) for c in pc_cases] + \
             [(tx_name(m), results[("tx", m)], 0) for m in tx_cases]
if clock_rows:
    print(f"{'clock case':<30}{'runs':>5}{'median |e| ms':>15}{'max |e| ms':>12}{'median e ms':>13}  {'limit':<18}result")
for name, rs, allowed in clock_rows:
    # allowed: the receiver delay left unconfigured, which the error may hold (as -L).
    errs = [r["error"] for r in rs if r["ok"]]
    failed = [r["why"] for r in rs if not r["ok"]]
    ok = not failed and all(abs(e + allowed) <= LIMIT_MS for e in errs)
    bad |= not ok
    limit = f"|e+{allowed}| <= {LIMIT_MS:.0f}" if allowed else f"|e| <= {LIMIT_MS:.0f}"
    if errs:
        figures = (f"{statistics.median(abs(e) for e in errs):>15.1f}{max(abs(e) for e in errs):>12.1f}"
                   f"{statistics.median(errs):>13.1f}")
    else:
        figures = f"{'-':>15}{'-':>12}{'-':>13}"
    print(f"{name:<30}{len(rs):>5}{figures}  {limit:<18}{'pass' if ok else 'FAIL ' + ', '.join(sorted(set(failed)))}")
if os.environ.get("MORB_BENCH_LINES"):  # the programs' own CLOCK lines, one run each
    for name, rs, _ in clock_rows:
        print(f"{name}: {rs[0]['line']}")
sys.exit(1 if bad else 0)
PY
