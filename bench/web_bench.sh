#!/bin/sh
# What the browser edition costs in Debian's chromium, beside what the window costs: the
# browser's CPU share (all its processes) and the page's main thread's, while varncfg waits
# for a key and while joygauge runs; then bench/window_bench.sh's figures for the same
# screens (skipped with VARN_BENCH_NO_WINDOW=1).
#
#   bench/web_bench.sh [build-dir] [seconds]     (defaults: build, 10; the site: build-web/site)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-10}
(cd "$here/tests/web" && [ -d node_modules/playwright-core ] ||
   PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
echo "== the browser edition"
node "$here/tests/web/bench.mjs" "$seconds"
[ "${VARN_BENCH_NO_WINDOW:-0}" = 1 ] && exit 0
echo "== the window, for the same screens"
exec "$here/bench/window_bench.sh" "$build" "$seconds" 3
