#!/usr/bin/env python3
"""Starts morb on a pseudo-terminal of 80x25 and reports how long it takes until
the first screen is painted (the first text of the program on it)."""
import fcntl, os, pty, select, struct, sys, termios, time

morb, station = sys.argv[1], sys.argv[2]
args = sys.argv[3:] or ["4"]
times = []
for _ in range(10):
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(station)
        os.environ["TERM"] = "xterm-256color"
        os.execv(morb, [morb] + args)
    seen = b""
    while b"Hit any key" not in seen and b"TULIK" not in seen and time.monotonic() - start < 5:
        r, _, _ = select.select([fd], [], [], 0.5)
        if r:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    times.append((time.monotonic() - start) * 1000)
    os.kill(pid, 15)
    os.waitpid(pid, 0)
    os.close(fd)
print("first paint: min %.1f ms, median %.1f ms, max %.1f ms over %d starts"
      % (min(times), sorted(times)[len(times) // 2], max(times), len(times)))
