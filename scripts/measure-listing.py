#!/usr/bin/env python3
"""Runs "morb 4" against the Sutron simulator answering at once and reports, for
each run, the wall time from start until the listing waits for its key and the
CPU time the program used by then.

  python3 scripts/measure-listing.py [BUILD_DIR] [RUNS]

The exchange itself prescribes 500 ms per poll, two polls for each of the five
commands ("?", "G", "S2", "S1", "?"): 5.0 s. The status read also waits for a
second between 3 and 57 of the minute, so a run that starts at seconds 58 to 2
takes longer; such runs are marked."""
import fcntl, os, pty, select, shutil, struct, subprocess, sys, tempfile, termios, time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
tick = os.sysconf("SC_CLK_TCK")
station = tempfile.mkdtemp(prefix="morb-measure-")
subprocess.run([build + "/morb-config", "init", "--force", station, "system.gps_enabled=false", "gps.kind=0"],
               check=True, stdout=subprocess.DEVNULL)
# The simulator answers every command at once; its prompt follows the opening of
# the port after PROMPT_DELAY_MS (its default 100 ms, well inside the first poll).
sim_args = [build + "/goes-sim", "--model", "sutron"]
if "PROMPT_DELAY_MS" in os.environ:
    sim_args += ["--prompt-delay", os.environ["PROMPT_DELAY_MS"]]
sim = subprocess.Popen(sim_args, stdout=subprocess.PIPE, text=True)
tty = sim.stdout.readline().strip()
with open(station + "/morb.toml", "w") as f:
    f.write('[ports]\n"0x3F8" = "%s"\n[clock]\nmode = "virtual"\n' % tty)

results = []
try:
    for _ in range(runs):
        start_second = time.gmtime().tm_sec
        start = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(station)
            os.environ["TERM"] = "xterm-256color"
            os.execv(build + "/morb", [build + "/morb", "4"])
        seen = b""
        while b"Hit any key" not in seen and time.monotonic() - start < 60:
            r, _, _ = select.select([fd], [], [], 0.05)
            if r:
                try:
                    seen += os.read(fd, 65536)
                except OSError:
                    break
        wall = time.monotonic() - start
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / tick  # utime + stime
        os.write(fd, b" ")
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        late = start_second >= 58 or start_second <= 2
        results.append((wall, cpu, os.waitstatus_to_exitcode(status), late))
        print("wall %.3f s  cpu %.3f s (%.2f %%)  exit %d%s"
              % (wall, cpu, 100 * cpu / wall, results[-1][2], "  (started at second %d)" % start_second if late else ""))
finally:
    sim.terminate()
    sim.wait()
    shutil.rmtree(station)
ok = [r for r in results if not r[3]]
if ok:
    walls = sorted(r[0] for r in ok)
    print("runs away from the minute's turn: %d; wall min %.3f s, median %.3f s, max %.3f s; "
          "worst CPU share %.2f %%" % (len(ok), walls[0], walls[len(walls) // 2], walls[-1],
                                        max(100 * r[1] / r[0] for r in ok)))
