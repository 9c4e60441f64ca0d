#!/usr/bin/env bash
# build.sh in a copy of its own, with sudo, apt-get, dpkg-query, cmake and the programs
# replaced by stubs on PATH: what the install step hands apt-get through sudo, that apt's
# output reaches the user, that `run` passes its arguments on (also when started with sh),
# that `package` names a path for the .deb that apt's own user may read, and that
# `sudo ./build.sh run` runs the program as the user who typed it.
#   build_script_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "build_script_test: $*" >&2; exit 1; }

tree=$work/tree
stubs=$work/stubs
mkdir -p "$tree/build/config" "$tree/build/tester" "$stubs"
cp -p "$source/build.sh" "$tree/"

stub() {  # name body
  printf '#!/bin/bash\n%s\n' "$2" >"$stubs/$1"
  chmod 755 "$stubs/$1"
}
# sudo resets the environment as Debian's does (env_reset), keeping only PATH for the stubs.
stub sudo 'log=$STUB_LOG; [ "$1" = -v ] && exit 0; exec env -i PATH="$PATH" STUB_LOG="$log" "$@"'
stub apt-get 'echo "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-unset}" >>"$STUB_LOG"; echo "Unpacking $*"'
stub dpkg-query 'exit 1'  # nothing is installed
stub cmake 'exit 0'
stub cpack 'mkdir -p build/package && touch build/package/varn_1.0.0_amd64.deb'
# Ordinary users: `id -u` answers what the test poses as.
stub id 'if [ "$1" = -u ] && [ -n "${STUB_UID:-}" ]; then echo "$STUB_UID"; else exec /usr/bin/id "$@"; fi'
program='echo "$(basename "$0") uid=$(/usr/bin/id -u) args:$*"'
stub varncfg "$program"
stub joygauge "$program"
mv "$stubs/varncfg" "$tree/build/config/varncfg"
mv "$stubs/joygauge" "$tree/build/tester/joygauge"
chmod -R a+rX "$work"

export STUB_LOG=$work/log
export PATH="$stubs:$PATH"

# As an ordinary user: the variable reaches apt-get through sudo, and apt-get's output shows.
out=$(STUB_UID=1000 "$tree/build.sh" build 2>&1) || fail "build failed: $out"
grep -q '^apt-get install -y .*cmake.* DEBIAN_FRONTEND=noninteractive$' "$STUB_LOG" ||
  fail "apt-get install did not get DEBIAN_FRONTEND=noninteractive through sudo: $(cat "$STUB_LOG")"
grep -q '^apt-get update DEBIAN_FRONTEND=noninteractive$' "$STUB_LOG" ||
  fail "apt-get update: $(cat "$STUB_LOG")"
grep -q '^Unpacking install -y' <<<"$out" || fail "apt-get's output was not shown: $out"

# Arguments reach the programs, also under sh.
out=$(STUB_UID=1000 sh "$tree/build.sh" run -C "a dir" --edit 2>/dev/null) || fail "run: $out"
[ "${out##*$'\n'}" = "varncfg uid=$(/usr/bin/id -u) args:-C a dir --edit" ] || fail "run: $out"
out=$(STUB_UID=1000 "$tree/build.sh" tester --list 2>/dev/null) || fail "tester: $out"
[ "${out##*$'\n'}" = "joygauge uid=$(/usr/bin/id -u) args:--list" ] || fail "tester: $out"

# The .deb's install command names a path apt's own user may read.
out=$(STUB_UID=1000 "$tree/build.sh" package 2>&1) || fail "package: $out"
[ "${out##*$'\n'}" = "Made build/package/varn_1.0.0_amd64.deb; install it with: sudo apt install ./build/package/varn_1.0.0_amd64.deb" ] ||
  fail "package, readable: $out"
chmod 700 "$work"
out=$(STUB_UID=1000 "$tree/build.sh" package 2>&1) || fail "package: $out"
chmod 755 "$work"
grep -q 'cp build/package/varn_1.0.0_amd64.deb /tmp/ && sudo apt install /tmp/varn_1.0.0_amd64.deb$' <<<"$out" ||
  fail "package, in a private folder: $out"

# Under sudo the program runs as the user who typed it.
if [ "$(/usr/bin/id -u)" -eq 0 ]; then
  out=$(SUDO_UID=65534 SUDO_GID=65534 "$tree/build.sh" run -C x 2>/dev/null) || fail "sudo run: $out"
  [ "${out##*$'\n'}" = "varncfg uid=65534 args:-C x" ] || fail "sudo run: $out"
else
  echo "build_script_test: not root, the run under sudo is not tried"
fi
echo "build_script_test: passed"
