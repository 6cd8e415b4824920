#!/usr/bin/env bash
# The Debian package: CPack builds it from this build, it unpacks into a temporary root with the
# files in their places and the dependencies declared, its programs run from there, its set-up
# step puts the stand-in simulator in place without ever replacing another one, and lintian
# finds no error and no warning in it. Made again, it is the same file byte for byte, and every
# date in it is the build's SOURCE_DATE_EPOCH. Exits 77 (skipped) where dpkg-deb or lintian is
# missing.
# Usage: debian_package_test.sh BUILD_DIR VERSION SOURCE_DATE_EPOCH
set -euo pipefail
build=$1
version=$2
epoch=$3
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

# Reproducible: a second package, made a second later, has the same bytes, and no date in it
# is the clock's: the files' times, the changelog's and the manual pages' are the epoch's.
sleep 1
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed the second time"; }
cmp "$deb" "$work/again/$(basename "$deb")" || fail "the package made twice differs"
times=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{print $4 " " $5}' | sort -u)
[ "$times" = "$(date -u -d "@$epoch" '+%F %T')" ] || fail "file times other than the epoch: $times"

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
            usr/share/doc/ostrevan-sim/README.md usr/share/doc/ostrevan-sim/copyright \
            usr/share/man/man1/ostrevan.1.gz usr/share/man/man1/ostrevan-mdb.1.gz \
            usr/share/man/man1/ostrevan-initdb.1.gz usr/share/man/man1/ostrevan-experiment.1.gz \
            usr/share/man/man1/plant.1ostrevan.gz usr/share/man/man1/clear.1ostrevan.gz; do
  [ -e "$root/$file" ] || fail "$file is not in the package"
done
month=$(LC_ALL=C date -u -d "@$epoch" '+%B %Y')
for page in "$root"/usr/share/man/man1/*.gz; do
  zcat "$page" | grep -q "^\.TH .*\"$month\"" || fail "$(basename "$page") is not dated $month"
done
zcat "$root/usr/share/doc/ostrevan-sim/changelog.gz" |
  grep -q "$(LC_ALL=C date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S') +0000" ||
  fail "the changelog is not dated by the epoch"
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

# The set-up step, as the README gives it, for a user whose drive C is still empty.
export HOME="$work/home" && unset XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY
drive="$HOME/.local/share/Ostrevan/drive_c"
setup() { "$root/usr/bin/ostrevan-initdb" --if-missing --with-stand-in-simulator; }
installed=$(readlink -f "$root/usr/lib/ostrevan-sim")
setup >"$work/setup.txt" || fail "the set-up step failed: $(cat "$work/setup.txt")"
[ -f "$drive/Ostrevan.mdb" ] || fail "the set-up step made no database"
for name in clear plant; do
  [ "$(readlink "$drive/files/$name")" = "$installed/$name" ] ||
    fail "$name is not a link to the installed program: $(ls -l "$drive/files/$name")"
done
"$drive/files/plant" --version | grep -q ostrevan-stand-in-simulator || fail "the linked plant"
# Again: nothing changes, and it says so.
database_before=$(md5sum <"$drive/Ostrevan.mdb")
setup >"$work/again.txt" || fail "the set-up step run again failed"
grep -q "exists already" "$work/again.txt" && grep -q "already" <(sed -n 2p "$work/again.txt") ||
  fail "the second set-up says nothing of what was there: $(cat "$work/again.txt")"
[ "$(md5sum <"$drive/Ostrevan.mdb")" = "$database_before" ] || fail "the database was changed"
# An earlier copy of the stand-in simulator gives way to the link ...
rm "$drive/files/plant" && cp "$installed/plant" "$drive/files/plant"
setup >/dev/null || fail "the set-up step over an earlier copy failed"
[ -L "$drive/files/plant" ] || fail "an earlier copy of plant was not replaced by the link"
# ... a simulator of the user's own never does, and neither does its partner's name.
rm "$drive/files/plant" && printf '#!/bin/sh\necho the user'"'"'s simulator\n' >"$drive/files/plant"
chmod 755 "$drive/files/plant"
user_plant=$(cat "$drive/files/plant")
rm "$drive/files/clear"
setup >"$work/other.txt" || fail "the set-up step beside another simulator failed"
grep -q "Another simulator is installed" "$work/other.txt" || fail "no word of the other simulator"
[ -f "$drive/files/plant" ] && [ ! -L "$drive/files/plant" ] &&
  [ "$(cat "$drive/files/plant")" = "$user_plant" ] || fail "the user's plant was replaced"
[ -e "$drive/files/clear" ] && fail "a clear was put beside another simulator's plant"
ls -a "$drive/files" | grep -q installing && fail "a temporary file was left"
rm "$drive/files/plant" && setup >/dev/null

# The README's experiment and its command to repeat one run, as typed there, in a folder of
# the user's.
mkdir -p "$work/user" && cd "$work/user"
"$root/usr/bin/ostrevan-experiment" --cell 4 --types 2-3 --replications 5 --parts 300 \
  --out part-mix >/dev/null || fail "the README's experiment failed"
repeat=$(grep -m1 '^    PLANT_SEED=' "$root/usr/share/doc/ostrevan-sim/README.md") ||
  fail "the README gives no command to repeat a run"
(eval "$repeat") >/dev/null 2>&1 || fail "the README's command to repeat a run failed: $repeat"
inputs=$(echo "$repeat" | awk '{print $3}')
[ -s "$inputs/plantresults.txt" ] || fail "the repeated run wrote no results into $inputs"
cd "$work"

lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>/dev/null |
  tee "$work/lintian.txt" || fail "lintian reports errors or warnings"
if grep -q '^[EW]:' "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi
echo "package $(basename "$deb") unpacks, sets up, runs and passes lintian"
