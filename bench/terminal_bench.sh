#!/bin/sh
# What the terminal backend costs: CPU share while varncfg waits at its title screen, time
# from start to the first complete frame on a pseudo-terminal and the peak memory at the
# title (VmHWM), each beside the least ncurses program that shows the same screen, and bytes of a full repaint of
# the title screen against the smallest encoding of the same cells (glyphs row by row, CR LF
# between rows, no cursor moves, one SGR per attribute run). Also the presenter's and one
# console step's time (Google Benchmark), and how long a paste takes to be worked through at
# each stage (from the first byte sent to the program's answer to a key sent after it), with
# joygauge's frame rate while a paste flows without pause.
#
#   bench/terminal_bench.sh [build-dir] [idle-seconds] [start-runs] [paste-KiB,...]
#   (defaults: build, 5, 20, 4,16,64,256,1024)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-5}
runs=${3:-20}
pastes=${4:-4,16,64,256,1024}
ninja -C "$build" varncfg joygauge_bench_driver benchmarks ncurses_title input_floor >/dev/null

python3 - "$build" "$seconds" "$runs" <<'PY'
import os, pty, select, signal, sys, time, struct, fcntl, termios, tempfile, statistics

build, seconds, runs = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
ticks = os.sysconf("SC_CLK_TCK")
varncfg = f"{build}/config/varncfg"
peer = f"{build}/bench/ncurses_title"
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

def start(program=varncfg):
    workdir = tempfile.mkdtemp(prefix="varn-bench-")
    t0 = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(workdir)
        os.environ["TERM"] = "xterm-256color"
        os.environ.pop("COLORTERM", None)
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd, t0, workdir

QUIET = 0.003  # a frame is one write; its bytes never pause this long

def pump(fd, until, stop_at_frame=False):
    # The first complete frame: the end of the frame that holds the title's pause prompt, its
    # end marker, or (a frame drawn before the answers has none) the last byte before a pause.
    seen, prompt, last = b"", False, 0.0
    while (left := until - time.monotonic()) > 0:
        r, _, _ = select.select([fd], [], [], min(left, QUIET) if prompt else left)
        if not r:
            if stop_at_frame and prompt and time.monotonic() - last >= QUIET:
                return last
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        last = time.monotonic()
        seen += data
        if SYNC_QUERY in seen and DA_QUERY in seen:
            os.write(fd, SYNC_REPLY + DA_REPLY)
            seen = seen.replace(SYNC_QUERY, b"").replace(DA_QUERY, b"")
        if not prompt and b"Press Any Key To Continue" in seen:
            prompt, seen = True, seen[seen.index(b"Press Any Key To Continue"):]
        if stop_at_frame and prompt and FRAME_END in seen:
            return last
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

def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0

# Start to first complete frame, and the peak memory once the title shows: varncfg and the
# ncurses program by turns, so that both see the same machine.
times = {varncfg: [], peer: []}
peaks = {varncfg: [], peer: []}
for _ in range(runs):
    for program in times:
        pid, fd, t0, workdir = start(program)
        if frame_end := pump(fd, t0 + 5, stop_at_frame=True):
            times[program].append((frame_end - t0) * 1000)
            pump(fd, time.monotonic() + 0.05)
            peaks[program].append(peak_kib(pid))
        stop(pid, fd, workdir)
if times[varncfg] and times[peer]:
    v, p = statistics.median(times[varncfg]), statistics.median(times[peer])
    print(f"start to first complete frame, median of {len(times[varncfg])} runs: varncfg "
          f"{v:.2f} ms, ncurses program {p:.2f} ms, ratio {v / p:.2f} (goal at most 1.0)")
    v, p = statistics.median(peaks[varncfg]), statistics.median(peaks[peer])
    print(f"peak memory at the title (VmHWM): varncfg {v / 1024:.2f} MiB, ncurses program "
          f"{p / 1024:.2f} MiB, ratio {v / p:.2f} (goal at most 1.2)")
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

python3 - "$build" "$pastes" <<'PY'
import os, pty, select, shutil, signal, sys, time, struct, fcntl, termios, tempfile

build, sizes = sys.argv[1], [int(k) * 1024 for k in sys.argv[2].split(",")]
DA_QUERY, DA_REPLY = b"\x1b[c", b"\x1b[?62;22c"
SYNC_REPLY, FRAME_END = b"\x1b[?2026;2$y", b"\x1b[?2026l"
NOT_SUPPORTED = b"The key you selected is not supported"

class Session:
    """A program on a pty; what it writes is read and kept, pending input is sent as the
    terminal takes it."""
    def __init__(self, argv, sync=False):
        self.workdir = tempfile.mkdtemp(prefix="varn-bench-")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(self.workdir)
            os.environ["TERM"] = "xterm-256color"
            os.environ.pop("COLORTERM", None)
            os.execv(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        fcntl.fcntl(self.fd, fcntl.F_SETFL, fcntl.fcntl(self.fd, fcntl.F_GETFL) | os.O_NONBLOCK)
        self.sync, self.seen, self.frames, self.status, self.pending = sync, b"", 0, None, b""

    def pump(self, timeout, text=None, refill=None):
        """Until `text` shows (or, without one, the program ends) or `timeout` passes."""
        end = time.monotonic() + timeout
        while True:
            if text is not None and text in self.seen:
                return True
            left = end - time.monotonic()
            if left <= 0:
                return False
            if refill is not None and len(self.pending) < 65536:
                self.pending += refill
            r, w, _ = select.select([self.fd], [self.fd] if self.pending else [], [],
                                    min(left, 0.05))
            if w:
                try:
                    self.pending = self.pending[os.write(self.fd, self.pending[:65536]):]
                except BlockingIOError:
                    pass
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    self.reap(True)
                    return text is None
                self.seen = (self.seen + data)[-65536:]
                self.frames += data.count(FRAME_END)
                if DA_QUERY in self.seen:
                    os.write(self.fd, (SYNC_REPLY if self.sync else b"") + DA_REPLY)
                    self.seen = self.seen.replace(DA_QUERY, b"")
            if self.reap(False) and text is None:
                return True

    def reap(self, wait):
        if self.status is None:
            done, status = os.waitpid(self.pid, 0 if wait else os.WNOHANG)
            if done:
                self.status = status
        return self.status is not None

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)
        shutil.rmtree(self.workdir, ignore_errors=True)

def varncfg(setup, paste_byte, size, cycle, offset, after, answer):
    """Seconds from the paste's first byte until `after`, sent behind it, shows `answer`.
    The paste is cut to a whole number of the stage's cycles of keys, plus `offset`."""
    s = Session([f"{build}/config/varncfg"])
    try:
        if not s.pump(5, b"Press Any Key To Continue"):
            return None
        for key in setup:
            s.pending += key
            s.pump(0.3)
        s.seen = b""
        t0 = time.monotonic()
        s.pending += paste_byte * (size - size % cycle + offset) + after
        return time.monotonic() - t0 if s.pump(60, answer) else None
    finally:
        s.close()

def floor(paste_byte, size, cycle, offset, after, answer):
    """The same paste and key read and decoded alone (input_floor), timed the same way."""
    s = Session([f"{build}/bench/input_floor", answer.decode()])
    try:
        s.pump(0.1)
        t0 = time.monotonic()
        s.pending += paste_byte * (size - size % cycle + offset) + after
        return time.monotonic() - t0 if s.pump(60, answer) else None
    finally:
        s.close()

def joygauge_f1(size):
    """Seconds from the paste's first byte until joygauge has ended on the F1 behind it."""
    s = Session([f"{build}/bench/joygauge_bench_driver", "moving"])
    try:
        s.pump(0.5)
        t0 = time.monotonic()
        s.pending += b"x" * size + b"\x1bOP"
        return time.monotonic() - t0 if s.pump(60) and s.status is not None else None
    finally:
        s.close()

def joygauge_frames(flood_seconds=2.0):
    """Frames a second of joygauge with a moving stick: idle, then while keys pour in."""
    s = Session([f"{build}/bench/joygauge_bench_driver", "moving"], sync=True)
    try:
        s.pump(0.5)
        f0, t0 = s.frames, time.monotonic()
        s.pump(flood_seconds)
        idle = (s.frames - f0) / (time.monotonic() - t0)
        f0, t0 = s.frames, time.monotonic()
        s.pump(flood_seconds, refill=b"x" * 65536)
        flooded = (s.frames - f0) / (time.monotonic() - t0)
        return idle, flooded
    finally:
        s.close()

# Each stage's keys: how to get there from the title, the key pasted, its cycle of keys and
# where in the cycle the paste must end, the key sent after it and the answer to that key.
stages = [
    # Through the pauses and the questions (n: no) into the tolerance line, which keeps 255.
    ("title pause", [], b"n", 1, 0, b"\r", b"Redo from start"),
    # y: every hat slot takes Y, and "make other selections" is answered yes: 11 keys a round.
    ("hat key capture", [b" ", b" ", b"y"], b"y", 11, 0, b"\r", NOT_SUPPORTED),
    # The buttons question answered yes, then two slots and the question: 3 keys a round.
    ("buttons yes/no", [b" ", b" ", b"n"], b"y", 3, 1, b"\r", NOT_SUPPORTED),
    ("tolerance line", [b" ", b" ", b"n", b"n"], b"x", 1, 0, b"\r", b"Redo from start"),
]

def ms(t):
    return "   no answer" if t is None else f"{t * 1000:9.1f} ms"

def against(t, f):
    return ms(t) if t is None or f is None else f"{ms(t)} {t / f:4.1f}x"

print("paste worked through, from its first byte to the answer to the key behind it, and the")
print("floor: the same bytes read and decoded alone (goal: every stage within 10x of it):")
print(f"{'':>10}" + "".join(f"{name:>24}" for name, *_ in stages) + f"{'joygauge F1':>24}")
for size in sizes:
    floors = [floor(byte, size, cycle, offset, after, answer)
              for _, setup, byte, cycle, offset, after, answer in stages]
    row = [against(varncfg(setup, byte, size, cycle, offset, after, answer), f)
           for (_, setup, byte, cycle, offset, after, answer), f in zip(stages, floors)]
    row.append(against(joygauge_f1(size), floors[0]))
    print(f"{size // 1024:>6} KiB" + "".join(f"{cell:>24}" for cell in row), flush=True)
    print(f"{'floor':>10}" + "".join(f"{ms(f):>24}" for f in floors), flush=True)
idle, flooded = joygauge_frames()
print(f"joygauge with a moving stick: {idle:.0f} frames/s idle, {flooded:.0f} frames/s while "
      f"keys pour in without pause")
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
