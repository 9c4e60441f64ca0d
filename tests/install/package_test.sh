#!/usr/bin/env bash
# The .deb made from a build tree: its dependencies come from dpkg-shlibdeps and lintian
# finds no error in it.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0; do
  grep -q "$library" <<<"$depends" ||
    { echo "package_test: Depends lacks $library: $depends" >&2; exit 1; }
done
# Root is the usual user here (CI, containers); lintian only remarks on it.
lintian --fail-on error --display-level '>=warning' "$deb" 2> >(grep -v 'running with root' >&2)
echo "package_test: ${deb##*/} passes lintian; Depends: $depends"
