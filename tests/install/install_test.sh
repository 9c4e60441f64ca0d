#!/usr/bin/env bash
# An install into a DESTDIR puts exactly the expected files in place (the README's pictures
# and the licence as the source tree has them), the installed programs run, and the manual
# pages and desktop entries pass their checkers, and the programs find their window module,
# also as an ordinary user.
#   install_test.sh BUILD_DIR SOURCE_DIR MODULE   (MODULE: the window module under the prefix)
set -euo pipefail
build=$1
source=$2
module=$3
here=$(dirname "$0")
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null

expected=$(
  cat "$source/tests/install/expected_files.txt"
  echo "usr/$module"
  [ -f "$source/LICENSE" ] && echo usr/share/doc/varn/LICENSE
  for picture in "$source"/docs/pictures/*.png; do
    [ -f "$picture" ] && echo "usr/share/doc/varn/docs/pictures/${picture##*/}"
  done
  true
)
actual=$(cd "$dest" && find . -type f | sed 's|^\./||')
if ! diff -u <(sort <<<"$expected") <(sort <<<"$actual"); then
  echo "install_test: the installed files differ from the expected ones (- expected, + installed)" >&2
  exit 1
fi

chmod 755 "$dest"  # mktemp's 0700 would keep an ordinary user out
# The installed README points at nothing the package lacks: no file of the source tree.
readme="$dest/usr/share/doc/varn/README.md"
if leftovers=$(grep -nE 'build\.sh|`(console|config|tester|tests|bench|fuzz|tools|packaging)/|<!--' "$readme"); then
  echo "install_test: the installed README names files of the source tree:" >&2
  echo "$leftovers" >&2
  exit 1
fi

for program in varncfg joygauge; do
  "$dest/usr/bin/$program" --version | grep -q "^$program " ||
    { echo "install_test: the installed $program does not run" >&2; exit 1; }
  bash "$here/window_module_check.sh" "$dest/usr/bin/$program"
  page="$dest/usr/share/man/man1/$program.1.gz"
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "install_test: $program.1: $warnings" >&2; exit 1; }
  mandoc -T lint -W error "$page"
  desktop-file-validate "$dest/usr/share/applications/$program.desktop"
done
echo "install_test: $(wc -l <<<"$actual") files installed as expected"
