#!/usr/bin/env bash
# The .deb made from a build tree: its dependencies come from dpkg-shlibdeps, lintian finds
# no error in it, and its programs find the window module it carries.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libgcc-s1 libsdl2-2.0-0; do
  grep -q "$library" <<<"$depends" ||
    { echo "package_test: Depends lacks $library: $depends" >&2; exit 1; }
done
# joygauge starts with SDL2 for its sticks, so the package depends on it (not a recommends).
dpkg-deb -x "$deb" "$out/root"
chmod 755 "$out" "$out/root"
for program in varncfg joygauge; do
  bash "$here/window_module_check.sh" "$out/root/usr/bin/$program"
done
# Root is the usual user here (CI, containers); lintian only remarks on it.
lintian --fail-on error --display-level '>=warning' "$deb" 2> >(grep -v 'running with root' >&2)
echo "package_test: ${deb##*/} passes lintian; Depends: $depends"
