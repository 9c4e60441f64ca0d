#!/bin/sh
# What the tester costs and how sound its picture is, on an 80x25 pseudo-terminal decoded by
# a terminal emulator: with no stick (joygauge itself), and over an SDL virtual joystick held
# still, sweeping, and stepping one axis at a time (joygauge_bench_driver). A virtual stick has
# no device node, so it is sampled at 60 Hz; the "node" rows give it a pipe that stands in for
# a real stick's node. Each case runs for a second of start-up, then SECONDS measured, then F1.
# The first row is the machine's floor: a loop that wakes 60 times a second and does nothing.
#
#   bench/joygauge_bench.sh [build-dir] [seconds]     (defaults: build, 10)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-10}
ninja -C "$build" joygauge joygauge_bench_driver joygauge_bench_watch >/dev/null

watch=$build/bench/joygauge_bench_watch
driver=$build/bench/joygauge_bench_driver
log=$(mktemp)
trap 'rm -f "$log"' EXIT

printf '%-30s %6s %7s %9s %8s %7s %8s   %s\n' case "cpu %" wake/s preempt/s bytes/s \
  frames/s "missing%" "latency median / p95 / max"
"$watch" "floor: poll(17 ms), no work" "$seconds" - "$watch" --poll-loop
"$watch" "no stick" "$seconds" - "$build/tester/joygauge"
for node in "" --node-pipe; do
  tag=${node:+, node}
  tag=${tag:-, 60 Hz}
  "$watch" "still stick$tag" "$seconds" - "$driver" still $node
  "$watch" "moving stick$tag" "$seconds" - "$driver" moving $node
  "$watch" "single-axis steps$tag" "$seconds" "$log" "$driver" steps $node --log "$log"
done
