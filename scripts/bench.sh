#!/usr/bin/env bash
# Wall time, CPU and memory of MORB runs against the line-paced simulators, set
# beside the time the protocol prescribes. Run by hand: bash scripts/bench.sh [--runs N]
#
# Each case gets its own station directory (morb-config init), its own goes-sim
# (and gps-sim) paced at the station's line rates, and runs morb on a pseudo-
# terminal of 80x25 (Python's pty: a terminal of its own, nothing shared). Cases
# run in parallel. Exit 1 when a median wall exceeds 1.02 x prescribed or the
# program's CPU (user + sys from wait4) exceeds 1% of its wall.
#
# Prescribed time, computed per run from what the simulators logged (--log: bytes
# received, --sent-log: bytes sent), with b = the line time of one byte (10 bits
# at 1200 bit/s for the transmitter, at 4800 bit/s for the receiver):
#  Sutron: every command is one exchange. The program opens the port and looks for
#    the prompt every 500 ms; the prompt (100 ms after the open, 9 bytes) is in by
#    the first look, so that costs 500 ms. The command (n bytes with its CR) and
#    the answer with the returning prompt (m bytes, from the sent log between two
#    prompts) take (n + m) b; the program looks every 500 ms, so that part costs
#    500 ms x ceil((n + m) b / 500 ms).
#  Synergetics: each mode query (a bare CR) is answered by a line, then the line is
#    drained: 1000 ms without new bytes. Other commands cost the line time of their
#    bytes and answers; in all, every byte exchanged costs b once, plus 1000 ms per
#    mode query. The status read ("l") waits for the PC second to lie in 3..55.
#  Report mode (selectors 0-3) waits message_delay_ms (3000 ms in the default station's
#    CFSYS.CFG) after the listing before it ends.
#  The session starts by reading the NMEA receiver, which speaks 20 ms into each
#    second: the wait to the first whole burst after the open plus its line time.
# The figure stops where the run ends by itself (report mode), at the listing's
# "Hit any key" (selector 4) or at the first question (the session).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: bash scripts/bench.sh [--runs N]" >&2; exit 2 ;;
  esac
done
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j8 --target morb goes-sim gps-sim morb-config >/dev/null
work="$(mktemp -d /tmp/morb-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
exec python3 - "$runs" "$work" <<'PY'
import concurrent.futures as cf, os, pty, re, signal, statistics, struct, subprocess, sys, time, fcntl, termios, select

runs, work = int(sys.argv[1]), sys.argv[2]
build = os.path.abspath("build")
GOES_RATE, GPS_RATE, BITS = 1200, 4800, 10
PROMPT = b"\r\nCmd: \x11"
MESSAGE_DELAY = 3.0

def met_record(date_time12, call7):
    return (date_time12 + call7 + "31234" "99123" "51234" "41598" "31012" "00///" "10123" "21001" "40123"
            "52010" "70222" "81234" "22214" "01234" "20101" "31212" "40101" "50202" "61234" "81111" "12345"
            "XYZ" "  " "  1 22333-12")

def clear_of_window(now):
    # the default station's slots are every three hours from 00:15 (BATHY) and 00:45 (MET);
    # the guard holds the program from 30 s before a slot to 75 s after it.
    s = now % 10800
    return all(not (t - 90 <= s <= t + 120) for t in (900, 2700, 900 + 10800))

def start(cmd, out):
    p = subprocess.Popen(cmd, stdout=open(out, "w"), stderr=subprocess.STDOUT)
    return p

def wait_link(path):
    for _ in range(100):
        if os.path.exists(path): return
        time.sleep(0.05)
    raise RuntimeError(path + " never came")

def run_case(model, selector, index):
    d = os.path.join(work, f"{model}-{selector or 'session'}-{index}")
    subprocess.run([f"{build}/morb-config", "init", d, f"goes.model={model}"], check=True, stdout=subprocess.DEVNULL)
    os.makedirs(f"{d}/data", exist_ok=True)
    with open(f"{d}/data/MET.DAT", "w", newline="") as f:
        f.write(met_record("261231120005", "ABCD   ") + "\r\n")
    sims = [start([f"{build}/goes-sim", "--model", model, "--pace", f"{GOES_RATE}:8N1", "--link", f"{d}/goes.tty",
                   "--log", f"{d}/goes.in", "--sent-log", f"{d}/goes.out"], f"{d}/goes-sim.txt"),
            start([f"{build}/gps-sim", "--kind", "2", "--pace", f"{GPS_RATE}:8N1", "--link", f"{d}/gps.tty",
                   "--log", f"{d}/gps.in", "--sent-log", f"{d}/gps.out"], f"{d}/gps-sim.txt")]
    wait_link(f"{d}/goes.tty"); wait_link(f"{d}/gps.tty")
    with open(f"{d}/morb.toml", "w") as f:
        f.write(f'[ports]\n"0x3F8" = "{d}/goes.tty"\n"0x2F8" = "{d}/gps.tty"\n[drives]\nC = "{d}"\n'
                f'[printer]\nfile = "{d}/printer.txt"\n[clock]\nmode = "virtual"\n')
    while not clear_of_window(int(time.time()) + 60):
        time.sleep(5)
    end_text = {None: b"Do you want to check", "4": b"Hit any key to continue>"}.get(selector)
    refusal = b"Hit any key to continue>"  # in report mode: a refusal, the case failed
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(d)
        os.execv(f"{build}/morb", [f"{build}/morb"] + ([selector] if selector else []))
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    t0 = time.monotonic(); t0_wall = time.time()
    screen, t_end, failed = b"", None, False
    while True:
        r, _, _ = select.select([fd], [], [], 0.5)
        if time.monotonic() - t0 > 60: failed = True; break
        if not r: continue
        try: chunk = os.read(fd, 65536)
        except OSError: break
        if not chunk: break
        screen += chunk
        if end_text and end_text in screen[-4096:]:
            t_end = time.monotonic()
            break
        if not end_text and refusal in screen[-4096:]:
            t_end, failed = time.monotonic(), True
            break
    if t_end is not None or failed: os.kill(pid, signal.SIGTERM)
    _, status, ru = os.wait4(pid, 0)
    if t_end is None: t_end = time.monotonic()
    os.close(fd)
    for p in sims: p.send_signal(signal.SIGTERM); p.wait()
    wall = t_end - t0
    cpu = ru.ru_utime + ru.ru_stime
    return dict(wall=wall, cpu=cpu, rss=ru.ru_maxrss, prescribed=prescribed(d, model, selector, t0_wall),
                ended=not failed)

def read(path):
    try: return open(path, "rb").read()
    except FileNotFoundError: return b""

def prescribed(d, model, selector, t0_wall):
    b = BITS / GOES_RATE
    got, sent = read(f"{d}/goes.in"), read(f"{d}/goes.out")
    total = 0.0
    if model == "sutron":
        commands = [c + b"\r" for c in got.split(b"\r")[:-1]]
        answers = [a for a in re.split(re.escape(PROMPT) + b".", sent, flags=re.S) if a]
        for i, c in enumerate(commands):
            m = len(answers[i]) + len(PROMPT) + 1 if i < len(answers) else 0
            total += 0.5 + 0.5 * -(-((len(c) + m) * b) // 0.5)
    else:
        total += (len(got) + len(sent)) * b + 1.0 * got.count(b"\r\r") + (1.0 if got.startswith(b"\r") else 0)
        if b"l\r" in got:
            sec = int(t0_wall + total) % 60
            if sec < 3 or sec > 55: total += (63 - sec) % 60
    if selector in ("0", "1", "2", "3"):
        total += MESSAGE_DELAY
    if selector is None:  # the NMEA burst read first
        gps = read(f"{d}/gps.out")
        first_tick = int(t0_wall) + 1.02 - t0_wall
        burst = gps.find(b"$GPZDA")
        line = gps.find(b"\r\n", burst) + 2 if burst >= 0 else 0
        total += first_tick + line * BITS / GPS_RATE
    return total

cases = [(m, s) for m in ("sutron", "synergetics") for s in ("0", "1", "2", "3", "4", None)]
jobs = {}
with cf.ThreadPoolExecutor(max_workers=12) as pool:
    for m, s in cases:
        for i in range(runs):
            jobs[pool.submit(run_case, m, s, i)] = (m, s)
    results = {}
    for f in cf.as_completed(jobs):
        results.setdefault(jobs[f], []).append(f.result())
bad = False
print(f"{'case':<22}{'prescribed s':>13}{'median wall s':>15}{'wall/presc':>11}{'CPU % wall':>11}{'peak RSS kB':>12}")
for m, s in cases:
    rs = results[(m, s)]
    wall = statistics.median(r["wall"] for r in rs)
    pres = statistics.median(r["prescribed"] for r in rs)
    cpu = max(100 * r["cpu"] / r["wall"] for r in rs)
    rss = max(r["rss"] for r in rs)
    ratio = wall / pres if pres > 0 else float("inf")
    flag = "" if ratio <= 1.02 and cpu <= 1.0 and all(r["ended"] for r in rs) else "  <-- over"
    bad |= bool(flag)
    print(f"{m + ' ' + (('morb ' + s) if s else 'session'):<22}{pres:>13.2f}{wall:>15.2f}{ratio:>11.3f}{cpu:>11.2f}{rss:>12}{flag}")
sys.exit(1 if bad else 0)
PY
