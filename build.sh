#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds, runs, tests or packages the programs.
# Run it as yourself: it calls sudo for apt-get when packages are missing.
#   ./build.sh run       install what is missing, build, start varncfg
#   ./build.sh tester    the same for joygauge
#   ./build.sh test      install what is missing, check the formatting, build, run every test
#                        (plain and ASan/UBSan)
#   ./build.sh build     install what is missing and build
#   ./build.sh package   install what is missing, build, make the .deb
#   ./build.sh web       install what is missing, build the browser edition into build-web/site
# `run` and `tester` pass further arguments on to the program: ./build.sh run -C ~/tsr
# Started as `sh build.sh`, it runs itself again under bash.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config scdoc libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libvterm-dev zlib1g-dev libpng-dev console-data libncurses-dev)
# Only testing and packaging need these: checkers of the sources' formatting, the manual
# pages, the desktop entries and the .deb, and what makes the .deb; an X server, the tools that
# type into it, a real xterm for the terminal's key test, and a window manager for the window's.
CHECK_PACKAGES=(clang-format man-db mandoc desktop-file-utils dpkg-dev file lintian xvfb xdotool
                x11-xkb-utils xterm openbox)

# The browser edition: Debian's emscripten, and for its tests Debian's chromium driven from
# node (a node already on the machine will do; else Debian's).
WEB_PACKAGES=(emscripten)
WEB_CHECK_PACKAGES=(chromium)

node_packages() {
  local wanted=()
  command -v node >/dev/null || wanted+=(nodejs)
  command -v npm >/dev/null || wanted+=(npm)
  echo "${wanted[@]}"
}

install_missing() {  # package...
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    local hint="as root, run: apt-get install ${missing[*]} (then ./build.sh again)"
    if ! command -v sudo >/dev/null; then
      echo "build.sh: missing packages and no sudo to install them; $hint" >&2
      exit 1
    fi
    if ! sudo -v; then
      echo "build.sh: sudo refused; $hint, or have root add you to the sudo group" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  # sudo drops the environment: the variable goes through env, or a package's configuration
  # dialog would wait, unseen, for an answer. apt's progress stays on screen: this takes a while.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# A tree that an earlier `sudo ./build.sh` left to root cannot be built in by the user.
check_tree() {  # dir
  [ -e "$1" ] || return 0
  local foreign
  foreign=$(find "$1" ! -writable -print -quit 2>/dev/null || true)
  [ -z "$foreign" ] && return 0
  echo "build.sh: cannot write $foreign (left by a run with sudo?); fix it with: sudo chown -R $(id -un): $1" >&2
  exit 1
}

# The presets in CMakePresets.json hold every build's settings; each has its own tree, so
# switching between running and testing never rebuilds.
build_preset() {  # preset
  local tree=build
  [ "$1" = default ] || tree=build-$1
  check_tree "$tree"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

# Run with sudo all the same, the trees stay the user's, so a later run without sudo works.
hand_back() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_UID:-}" ]; then
    for tree in build build-* tests/web/node_modules; do
      [ -d "$tree" ] && chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$tree"
    done
  fi
  return 0
}
trap hand_back EXIT

build_release() { build_preset default; }

# Whether apt's own user could read the file: others may read it and enter every folder above.
readable_by_all() {  # file
  local path dir
  path=$(realpath "$1")
  [ -n "$(find "$path" -maxdepth 0 -perm -o=r)" ] || return 1
  dir=${path%/*}
  while [ -n "$dir" ]; do
    [ -n "$(find "$dir" -maxdepth 0 -perm -o=x)" ] || return 1
    dir=${dir%/*}
  done
}

# The program as the user who ran `sudo ./build.sh`, so that the file it writes is theirs.
run_program() {  # program argument...
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_UID:-}" ] && [ "$SUDO_UID" -ne 0 ]; then
    local groups=--clear-groups home
    if home=$(getent passwd "$SUDO_UID" | cut -d: -f6) && [ -n "$home" ]; then
      groups=--init-groups
      export HOME=$home
    fi
    exec setpriv --reuid="$SUDO_UID" --regid="${SUDO_GID:-$SUDO_UID}" "$groups" -- "$@"
  fi
  exec "$@"
}

# Every tracked C++ file as .clang-format has it, checked before anything is built so that a
# slip fails in seconds.
check_format() {
  local files=()
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
  else
    mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print)
  fi
  [ ${#files[@]} -eq 0 ] && return 0
  if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "build.sh: not formatted as .clang-format says; run clang-format -i on the files above" >&2
    exit 1
  fi
}

# The site, with the glyph table from the host tree's font converter.
build_web() {  # host preset
  local tree=build
  [ "$1" = default ] || tree=build-$1
  check_tree "$tree"
  check_tree build-web
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" --target make_vga_font
  cmake --preset web -DVARN_MAKE_VGA_FONT="$PWD/$tree/console/make_vga_font" >/dev/null
  cmake --build --preset web
}

# The browser tests and their pinned driver; the browser is Debian's, never downloaded.
test_web() {
  check_tree tests/web/node_modules
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error &&
     node --test ./*.test.mjs)
}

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
    install_missing "${PACKAGES[@]}"
    echo "Building varncfg..." >&2
    build_quietly
    hand_back
    shift
    run_program ./build/config/varncfg "$@"
    ;;
  tester)
    install_missing "${PACKAGES[@]}"
    echo "Building joygauge..." >&2
    build_quietly
    hand_back
    shift
    run_program ./build/tester/joygauge "$@"
    ;;
  build)
    install_missing "${PACKAGES[@]}"
    build_release
    ;;
  test)
    # shellcheck disable=SC2046
    install_missing "${PACKAGES[@]}" "${CHECK_PACKAGES[@]}" "${WEB_PACKAGES[@]}" \
      "${WEB_CHECK_PACKAGES[@]}" $(node_packages)
    check_format
    jobs=$(nproc)
    for preset in ci asan; do
      build_preset "$preset"
      ctest --preset "$preset" -j "$jobs"
    done
    build_web ci
    test_web
    ;;
  web)
    install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    build_web default
    echo "Built the site in build-web/site: serve that folder (python3 -m http.server -d build-web/site)" >&2
    ;;
  package)
    install_missing "${PACKAGES[@]}" "${CHECK_PACKAGES[@]}"
    build_release
    log=$(mktemp)
    if ! cpack --config build/CPackConfig.cmake -B build/package >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      exit 1
    fi
    rm -f "$log"
    deb=$(ls build/package/*.deb)
    if readable_by_all "$deb"; then
      echo "Made $deb; install it with: sudo apt install ./$deb" >&2
    else
      # apt would fetch it unsandboxed, with a warning, from a folder only its owner may enter.
      echo "Made $deb; install it from where apt may read it:" \
        "cp $deb /tmp/ && sudo apt install /tmp/${deb##*/}" >&2
    fi
    ;;
  *)
    echo "usage: ./build.sh run [ARGUMENT]... | tester [ARGUMENT]... | test | build | package" >&2
    echo "usage: ./build.sh run | tester | test | build | package | web" >&2
    exit 2
    ;;
esac
