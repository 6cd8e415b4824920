#!/usr/bin/env bash
# scripts/install-simulator.sh: installs into the mapped folder, replaces an earlier copy of the
# stand-in simulator, and leaves another simulator in place, saying so.
# Usage: install_simulator_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data"
folder="$XDG_DATA_HOME/Ostrevan/drive_c/files"
install() { "$source_dir/scripts/install-simulator.sh" "$build_dir"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

install | grep -q "Stand-in simulator installed" || fail "first install"
[ -x "$folder/clear" ] && [ -x "$folder/plant" ] || fail "programs not in $folder"
"$folder/plant" --version | grep -q "ostrevan-stand-in-simulator" || fail "installed plant does not run"

install | grep -q "Stand-in simulator installed" || fail "an earlier copy was not replaced"

printf '#!/bin/sh\necho another simulator\n' > "$folder/plant"
before=$(cat "$folder/plant")
message=$(install)
echo "$message" | grep -q "Another simulator is installed" || fail "no word about the other simulator: $message"
[ "$(cat "$folder/plant")" = "$before" ] || fail "the other simulator's plant was replaced"
ls -a "$folder" | grep -q installing && fail "a temporary file was left"
echo "install script: ok"
