#!/bin/sh
# What the window costs, on an Xvfb of its own: CPU share of one core (the program's and the
# X server's) and wake-ups a second while varncfg waits at its title screen and at the
# tolerance question (where the cursor blinks), while joygauge runs with no stick; and window
# start to first frame, varncfg against the least SDL program that presents one frame. With
# weston installed, varncfg's two screens on Wayland too.
#
#   bench/window_bench.sh [build-dir] [seconds] [start-runs]     (defaults: build, 10, 20)
#
# The display is the first free one of VARN_BENCH_DISPLAYS ("100-109" unless set).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-10}
runs=${3:-20}
ninja -C "$build" varncfg joygauge window_start_driver window_start_minimal joygauge_bench_driver \
  >/dev/null

exec python3 - "$build" "$seconds" "$runs" <<'PY'
import atexit, os, glob, signal, statistics, subprocess, sys, tempfile, time

build, seconds, runs = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
first, last = map(int, os.environ.get("VARN_BENCH_DISPLAYS", "100-109").split("-"))

def start_xvfb():
    for n in range(first, last + 1):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        r, w = os.pipe()
        server = subprocess.Popen(["Xvfb", f":{n}", "-noreset", "-nolisten", "tcp",
                                   "-displayfd", str(w), "-screen", "0", "1280x1024x24"],
                                  pass_fds=(w,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(w)
        ready = os.read(r, 16)
        os.close(r)
        if ready:
            return server, f":{n}"
        server.wait()
    sys.exit(f"no free display in {first}-{last}")

server, display = start_xvfb()
atexit.register(lambda: (server.terminate(), server.wait()))  # also when a step fails
env = dict(os.environ, DISPLAY=display)
env.pop("SDL_VIDEODRIVER", None)

def tasks(pid):  # the process's threads, but the bench driver's mover (it stands in for a hand)
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(f"{task}/comm") as f:
                if f.read().startswith("stick-mover"):
                    continue
        except OSError:
            continue
        yield task

def cpu_ns(pid):  # time on a CPU, all threads
    total = 0
    for task in tasks(pid):
        try:
            with open(f"{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total

def switches(pid):
    total = 0
    for task in tasks(pid):
        try:
            with open(f"{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total

def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=env, check=True,
                          capture_output=True, text=True).stdout

def focus(name):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                               env=env, capture_output=True, text=True)
        if found.returncode == 0:
            window = found.stdout.split()[0]
            xdotool("windowfocus", "--sync", window)
            return window
        time.sleep(0.05)
    sys.exit(f"no {name} window")

def measure(label, argv, keys=(), end_keys=("key", "67"), title=None):
    with tempfile.TemporaryDirectory() as cwd:
        program = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        focus(title or os.path.basename(argv[0]))
        if keys:
            xdotool("key", "--delay", "30", *keys)
        time.sleep(1.0)  # settle
        p0, x0, s0, t0 = cpu_ns(program.pid), cpu_ns(server.pid), switches(program.pid), time.monotonic()
        time.sleep(seconds)
        p1, x1, s1, t1 = cpu_ns(program.pid), cpu_ns(server.pid), switches(program.pid), time.monotonic()
        wall = (t1 - t0) * 1e9
        print(f"{label:<46} {100 * (p1 - p0) / wall:6.2f} %   X server {100 * (x1 - x0) / wall:6.2f} %"
              f"   {(s1 - s0) / (t1 - t0):8.1f} wake-ups/s")
        program.send_signal(signal.SIGTERM)
        program.wait()

print(f"Xvfb {display}, {seconds:g} s each")
measure("varncfg --window, title screen", [f"{build}/config/varncfg", "--window"])
measure("varncfg --window, tolerance (blinking cursor)", [f"{build}/config/varncfg", "--window"],
        keys=("65", "65", "57", "57"))
measure("varncfg --window --scale=2, tolerance", [f"{build}/config/varncfg", "--window", "--scale=2"],
        keys=("65", "65", "57", "57"))
measure("joygauge --window, no stick", [f"{build}/tester/joygauge", "--window"])
for motion in ("still", "moving"):
    for node in ((), ("--node-pipe",)):
        tag = ", node" if node else ", 60 Hz"
        measure(f"joygauge --window, {motion} virtual stick{tag}",
                [f"{build}/bench/joygauge_bench_driver", motion, *node, "--window"], title="joygauge")

# The same two screens on Wayland: a weston of its own on the Xvfb (when weston is installed).
# Its window is no X window: keys go to weston's, which hands them to the focused one.
def measure_wayland(label, keys=()):
    with tempfile.TemporaryDirectory() as runtime, tempfile.TemporaryDirectory() as cwd:
        os.chmod(runtime, 0o700)
        compositor = subprocess.Popen(["weston", "--backend=x11-backend.so", "--socket=wl-bench",
                                       "--width=1280", "--height=1000", "--idle-time=0"],
                                      env=dict(env, XDG_RUNTIME_DIR=runtime),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 10
            while not os.path.exists(f"{runtime}/wl-bench"):
                if time.monotonic() > deadline or compositor.poll() is not None:
                    sys.exit("weston did not start")
                time.sleep(0.05)
            time.sleep(1.0)  # its shell
            wenv = dict(env, SDL_VIDEODRIVER="wayland", WAYLAND_DISPLAY="wl-bench",
                        XDG_RUNTIME_DIR=runtime)
            program = subprocess.Popen([f"{build}/config/varncfg", "--window"], env=wenv, cwd=cwd,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(1.5)  # mapped and focused
            xdotool("mousemove", "640", "500")
            if keys:
                xdotool("key", "--delay", "100", *keys)
            time.sleep(1.0)  # settle
            p0, w0, s0, t0 = (cpu_ns(program.pid), cpu_ns(compositor.pid), switches(program.pid),
                              time.monotonic())
            time.sleep(seconds)
            p1, w1, s1, t1 = (cpu_ns(program.pid), cpu_ns(compositor.pid), switches(program.pid),
                              time.monotonic())
            wall = (t1 - t0) * 1e9
            print(f"{label:<46} {100 * (p1 - p0) / wall:6.2f} %   weston   {100 * (w1 - w0) / wall:6.2f} %"
                  f"   {(s1 - s0) / (t1 - t0):8.1f} wake-ups/s")
            program.send_signal(signal.SIGTERM)
            program.wait()
        finally:
            compositor.terminate()
            compositor.wait()

if subprocess.run(["sh", "-c", "command -v weston"], capture_output=True).returncode == 0:
    measure_wayland("varncfg --window on Wayland, title screen")
    measure_wayland("varncfg --window on Wayland, tolerance", keys=("65", "65", "57", "57"))

def start(mode):
    program = {"minimal": "window_start_minimal", "varncfg": "window_start_driver"}[mode]
    out = subprocess.run([f"{build}/bench/{program}", str(time.time_ns())],
                         env=env, capture_output=True, text=True, check=True).stdout
    return int(out.strip())

times = {"minimal": [], "varncfg": []}
for _ in range(runs):
    for mode in times:
        times[mode].append(start(mode))
m, v = statistics.median(times["minimal"]), statistics.median(times["varncfg"])
print(f"start to first frame, median of {runs}: minimal SDL program {m / 1000:.1f} ms, "
      f"varncfg {v / 1000:.1f} ms, ratio {v / m:.2f}")
PY
