#!/usr/bin/env bash
# The program finds its window module: with no display, --window is refused by the window's
# own code ("no display", status 2), not for want of the module. As root, also as nobody.
#   window_module_check.sh PROGRAM
set -uo pipefail
program=$1
# varncfg refuses to start where it could not write its file: run where anyone may.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 1777 "$work"
cd "$work" || exit 1
check() {
  local output status
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$program" --window 2>&1)
  status=$?
  if [ "$status" != 2 ] || ! grep -q "no display to open a window on" <<<"$output"; then
    echo "window_module_check: ${program##*/} --window${*:+ (as $*)}: status $status: $output" >&2
    exit 1
  fi
}
check
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  check setpriv --reuid=65534 --regid=65534 --clear-groups
fi
