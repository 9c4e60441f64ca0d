#!/usr/bin/env bash
# The key-echo program in a real xterm (its default resources) on a virtual X server, keys
# typed by X keycode: Alt+A, keypad 7 with Num Lock on, Ctrl+1 and keypad 5 with Num Lock off
# reach the BIOS buffer as a PC stores them; Ctrl+Z suspends it (xterm sends it as a sequence
# under modifyOtherKeys) and fg resumes it; and the terminal's modes are what they were before,
# while it is stopped and after it has ended.
#   xterm_keys_test.sh KEYECHO MODEQUERY
# It starts its own Xvfb on the first free display of VARN_TEST_DISPLAYS ("100-109" unless
# set), as the window's tests do.
# Exits 77 (skipped) only where it cannot run: a tool missing, or no display free.
set -euo pipefail

keyecho=$1
modequery=$2

for tool in Xvfb xterm xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian: xvfb, xterm, xdotool)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/varn-xterm-XXXXXX)
xvfb=""
xterm_pid=""
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $2 tenths of a second for the command in $1 to succeed.
wait_for() {
  for _ in $(seq "$2"); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

range=${VARN_TEST_DISPLAYS:-100-109}
for display in $(seq "${range%-*}" "${range#*-}"); do
  [ -e "/tmp/.X$display-lock" ] && continue
  # Xvfb writes the display's number once it takes clients; a display taken meanwhile ends it.
  : >"$work/ready"
  Xvfb ":$display" -noreset -nolisten tcp -displayfd 3 -screen 0 1024x768x24 \
    3>"$work/ready" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  if wait_for "[ -s '$work/ready' ] || ! kill -0 $xvfb 2>/dev/null" 100 && [ -s "$work/ready" ]; then
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
done
if [ -z "$xvfb" ]; then
  echo "SKIP: no free X display in $range"
  exit 77
fi
export DISPLAY=":$display"

# Before, while suspended and after the program, the same questions in the same terminal, in
# a shell with job control as at a prompt.
LC_ALL=C.UTF-8 xterm -geometry 80x25 -e bash --norc --noprofile -c "set -m
  '$modequery' '$work/before'
  KEYECHO_LOG='$work/keys' '$keyecho'
  '$modequery' '$work/stopped'
  fg
  '$modequery' '$work/after'" &
xterm_pid=$!
if ! wait_for "grep -q READY '$work/keys' 2>/dev/null" 100; then
  echo "FAIL: keyecho did not start in xterm"
  exit 1
fi
window=$(xdotool search --sync --pid "$xterm_pid" | head -1)
xdotool windowfocus --sync "$window"
sleep 0.3

# X keycodes of a pc105 keyboard: 64 Alt, 37 Ctrl, 50 Shift, 38 A, 10 1, 56 B, 24 Q, 77 Num
# Lock, 79 keypad 7, 84 keypad 5. Num Lock starts off.
type_keys() {
  for keys in "$@"; do
    # shellcheck disable=SC2086
    xdotool $keys
    sleep 0.15
  done
}
type_keys "keydown 64 key 38 keyup 64" "key 77" "key 79" "keydown 37 key 10 keyup 37" \
  "key 56" "key 77" "key 84"
# Ctrl+Z (52 is Z); the shell asks the modes and continues the program with fg.
type_keys "keydown 37 key 52 keyup 37"
if ! wait_for "[ -s '$work/stopped' ]" 100; then
  echo "FAIL: Ctrl+Z did not suspend keyecho"
  cat "$work/keys"
  exit 1
fi
sleep 0.5
type_keys "keydown 64 key 38 keyup 64" "keydown 50 key 24 keyup 50"
if ! wait_for "! kill -0 $xterm_pid 2>/dev/null" 100; then
  echo "FAIL: keyecho did not end on Q"
  cat "$work/keys"
  exit 1
fi
xterm_pid=""

# The buffer entries, scan:character: Alt+A, keypad 7 as the digit, nothing for Ctrl+1 so
# that B is next, keypad 5 with Num Lock off as no character; after fg Alt+A again, then Q.
got=$(sed -n 's/.* E=\([0-9A-F:]*\).*/\1/p' "$work/keys" | tr '\n' ' ')
want="1E:00 47:37 30:62 4C:00 1E:00 10:51 "
status=0
if [ "$got" != "$want" ]; then
  echo "FAIL: buffer entries \"$got\", want \"$want\""
  cat "$work/keys"
  status=1
fi
before=$(cat "$work/before")
for moment in stopped after; do
  now=$(cat "$work/$moment" 2>/dev/null || true)
  if [ -z "$before" ] || [ "$before" != "$now" ]; then
    echo "FAIL: the terminal's modes changed ($moment)"
    echo "before:   $before"
    echo "$moment: $now"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "xterm $(xterm -version): keys and modes as expected; modes: $before"
exit "$status"
