#!/usr/bin/env bash
# The Debian package: CPack builds it from this build, it unpacks into a temporary root with the
# files in their places and the dependencies declared, its programs run from there, and lintian
# finds no error in it. Exits 77 (skipped) where dpkg-deb or lintian is missing.
# Usage: debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
for tool in dpkg-deb lintian cpack; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb="$work/out/ostrevan-sim_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
  [[ "$depends" == *"$library "* || "$depends" == *"$library" ]] || fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
for file in usr/bin/ostrevan usr/bin/ostrevan-mdb usr/bin/ostrevan-initdb usr/bin/ostrevan-experiment \
            usr/lib/ostrevan-sim/plant usr/lib/ostrevan-sim/clear \
            usr/share/applications/ostrevan.desktop \
            usr/share/icons/hicolor/scalable/apps/ostrevan.svg \
            usr/share/doc/ostrevan-sim/README.md usr/share/doc/ostrevan-sim/copyright; do
  [ -e "$root/$file" ] || fail "$file is not in the package"
done
# The desktop entry starts a program of the package, with an icon of the package.
desktop="$root/usr/share/applications/ostrevan.desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which is not in usr/bin"
ls "$root"/usr/share/icons/hicolor/*/apps/"$icon_name".* >/dev/null 2>&1 || fail "no icon $icon_name"

# The unpacked programs work: a demo database made and checked, the simulator answers.
"$root/usr/bin/ostrevan-initdb" "$work/plant.mdb" >/dev/null || fail "ostrevan-initdb failed"
"$root/usr/bin/ostrevan-mdb" check "$work/plant.mdb" >/dev/null || fail "ostrevan-mdb check failed"
"$root/usr/lib/ostrevan-sim/clear" --version | grep -q ostrevan || fail "clear --version"
"$root/usr/bin/ostrevan-experiment" --database "$work/plant.mdb" --cell 4 --types 2 --replications 2 \
  --parts 100 --out "$work/experiment" >/dev/null || fail "ostrevan-experiment failed"
[ -s "$work/experiment/experiment.html" ] || fail "ostrevan-experiment wrote no experiment.html"

lintian --fail-on error --no-tag-display-limit "$deb" 2>/dev/null | tee "$work/lintian.txt" ||
  fail "lintian reports errors"
if grep -q '^E:' "$work/lintian.txt"; then fail "lintian reports errors"; fi
echo "package $(basename "$deb") unpacks, runs and passes lintian"
