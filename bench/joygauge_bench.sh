#!/bin/sh
# What the tester costs while it runs: CPU share of one core and bytes a second written to
# the terminal, with no stick, a still stick and a moving one (an SDL virtual joystick in a
# bench-only driver program). Each case runs on an 80x25 pseudo-terminal for a few seconds
# after start-up and is ended with F1.
#
#   bench/joygauge_bench.sh [build-dir] [seconds]     (defaults: build, 5)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-5}
ninja -C "$build" joygauge joygauge_bench_driver >/dev/null

exec python3 - "$build" "$seconds" <<'PY'
import os, pty, select, signal, sys, time, struct, fcntl, termios

build, seconds = sys.argv[1], float(sys.argv[2])
ticks = os.sysconf("SC_CLK_TCK")
# Primary device attributes, so the start-up query round ends at once.
DA_QUERY, DA_REPLY = b"\x1b[c", b"\x1b[?62;22c"

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime

def run(name, argv):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    def pump(until, count):
        total, seen = 0, b""
        while (left := until - time.monotonic()) > 0:
            r, _, _ = select.select([fd], [], [], left)
            if not r:
                continue
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            seen = (seen + data)[-16:]
            if DA_QUERY in seen:
                os.write(fd, DA_REPLY)
                seen = b""
            if count:
                total += len(data)
        return total
    pump(time.monotonic() + 1.0, False)  # start-up and the static screen
    cpu0, t0 = cpu_seconds(pid), time.monotonic()
    written = pump(t0 + seconds, True)
    cpu1, t1 = cpu_seconds(pid), time.monotonic()
    os.write(fd, b"\x1bOP")  # F1
    deadline = time.monotonic() + 5
    status = None
    while time.monotonic() < deadline:
        pump(time.monotonic() + 0.05, False)
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(st)
            break
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)
    wall = t1 - t0
    print(f"{name:<14} cpu {100 * (cpu1 - cpu0) / wall:6.1f}% of a core   "
          f"{written / wall:10.0f} bytes/s   exit {'none (killed)' if status is None else status}")

run("no stick", [f"{build}/tester/joygauge"])
run("still stick", [f"{build}/bench/joygauge_bench_driver", "still"])
run("moving stick", [f"{build}/bench/joygauge_bench_driver", "moving"])
PY
