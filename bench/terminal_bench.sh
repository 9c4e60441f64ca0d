#!/bin/sh
# What the terminal backend costs: CPU share while varncfg waits at its title screen, time
# from start to the first complete frame on a pseudo-terminal, and bytes of a full repaint of
# the title screen against the smallest encoding of the same cells (glyphs row by row, CR LF
# between rows, no cursor moves, one SGR per attribute run). Also the presenter's and one
# console step's time (Google Benchmark).
#
#   bench/terminal_bench.sh [build-dir] [idle-seconds] [start-runs]   (defaults: build, 5, 20)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-5}
runs=${3:-20}
ninja -C "$build" varncfg benchmarks >/dev/null

python3 - "$build" "$seconds" "$runs" <<'PY'
import os, pty, select, signal, sys, time, struct, fcntl, termios, tempfile, statistics

build, seconds, runs = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
ticks = os.sysconf("SC_CLK_TCK")
varncfg = f"{build}/config/varncfg"
# Answers of a terminal with synchronized output: every frame then ends in a known marker.
DA_QUERY, DA_REPLY = b"\x1b[c", b"\x1b[?62;22c"
SYNC_QUERY, SYNC_REPLY = b"\x1b[?2026$p", b"\x1b[?2026;2$y"
FRAME_END = b"\x1b[?2026l"

def cpu_seconds(pid):
    try:  # nanoseconds on the CPU, where the kernel keeps scheduler statistics
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime

def start():
    workdir = tempfile.mkdtemp(prefix="varn-bench-")
    t0 = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(workdir)
        os.environ["TERM"] = "xterm-256color"
        os.environ.pop("COLORTERM", None)
        os.execv(varncfg, [varncfg])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd, t0, workdir

def pump(fd, until, stop_at_frame=False):
    # The first complete frame: the end of the frame that holds the title's pause prompt.
    seen, prompt = b"", False
    while (left := until - time.monotonic()) > 0:
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        seen += data
        if SYNC_QUERY in seen and DA_QUERY in seen:
            os.write(fd, SYNC_REPLY + DA_REPLY)
            seen = seen.replace(SYNC_QUERY, b"").replace(DA_QUERY, b"")
        if not prompt and b"Press Any Key To Continue" in seen:
            prompt, seen = True, seen[seen.index(b"Press Any Key To Continue"):]
        if stop_at_frame and prompt and FRAME_END in seen:
            return True
        if not prompt:
            seen = seen[-64:]
    return False

def stop(pid, fd, workdir):
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        pump(fd, time.monotonic() + 0.02)
        if os.waitpid(pid, os.WNOHANG)[0]:
            break
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)
    os.rmdir(workdir)

# Start to first complete frame.
times = []
for _ in range(runs):
    pid, fd, t0, workdir = start()
    if pump(fd, t0 + 5, stop_at_frame=True):
        times.append((time.monotonic() - t0) * 1000)
    stop(pid, fd, workdir)
if times:
    print(f"start to first complete frame: median {statistics.median(times):.1f} ms, "
          f"max {max(times):.1f} ms over {len(times)} runs")
else:
    print("start to first complete frame: no frame seen")

# Idle at the title screen.
pid, fd, t0, workdir = start()
pump(fd, t0 + 1.0)
cpu0, w0 = cpu_seconds(pid), time.monotonic()
pump(fd, w0 + seconds)
cpu1, w1 = cpu_seconds(pid), time.monotonic()
stop(pid, fd, workdir)
share = 100 * (cpu1 - cpu0) / (w1 - w0)
print(f"CPU while waiting at the title screen: {share:.3f}% of a core over {w1 - w0:.1f} s "
      f"(goal below 0.5%)")
PY

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/benchmarks" --benchmark_filter='BM_Terminal' --benchmark_format=json >"$json" 2>/dev/null
python3 - "$json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name, us = b["name"], b["real_time"] / 1000
    if name == "BM_TerminalTitleFullRepaint":
        print(f"full repaint of the title screen: {b['bytes']:.0f} bytes, smallest encoding "
              f"{b['smallest']:.0f} bytes (+{100 * (b['bytes'] / b['smallest'] - 1):.1f}%), "
              f"{us:.1f} us to build")
    elif name == "BM_TerminalOneCellChange":
        print(f"one changed cell: {b['bytes']:.0f} bytes, {us:.2f} us to build")
    elif name == "BM_TerminalStep":
        print(f"one console step on a terminal with nothing to do: {b['real_time']:.0f} ns")
PY
