#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds, runs or tests the programs.
#   ./build.sh run       install what is missing, build, start varncfg
#   ./build.sh tester    the same for joygauge
#   ./build.sh test      install what is missing, build, run every test (plain and ASan/UBSan)
#   ./build.sh build     install what is missing and build
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libvterm-dev)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The presets in CMakePresets.json hold every build's settings; each has its own tree, so
# switching between running and testing never rebuilds.
build_preset() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

build_release() { build_preset default; }

# The build's output only when it fails, so the program starts on a clean terminal.
build_quietly() {
  local log
  log=$(mktemp)
  if ! build_release >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

case "${1:-}" in
  run)
    install_missing
    echo "Building varncfg..." >&2
    build_quietly
    exec ./build/config/varncfg
    ;;
  tester)
    install_missing
    echo "Building joygauge..." >&2
    build_quietly
    exec ./build/tester/joygauge
    ;;
  build)
    install_missing
    build_release
    ;;
  test)
    install_missing
    jobs=$(nproc)
    for preset in ci asan; do
      build_preset "$preset"
      ctest --preset "$preset" -j "$jobs"
    done
    ;;
  *)
    echo "usage: ./build.sh run | tester | test | build" >&2
    exit 2
    ;;
esac
