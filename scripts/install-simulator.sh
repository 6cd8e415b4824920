#!/usr/bin/env bash
# Installs the stand-in simulator's `clear` and `plant` into the folder the desktop program
# starts them from: "c:/files" on Windows; elsewhere the mapped drive C folder,
# ${XDG_DATA_HOME:-~/.local/share}/Ostrevan/drive_c/files.
#
# Another simulator already installed there is left in place: the two programs are a pair, so
# if either name is taken by a program that is not an earlier copy of these, nothing is
# installed and the script says so. Earlier copies are replaced.
#
# Usage: scripts/install-simulator.sh [BUILD_DIR]
#   BUILD_DIR: the CMake build folder, relative to the checkout or absolute (default: build);
#   the two programs are built there first if they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mark="ostrevan-stand-in-simulator"

case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*) folder="/c/files"; suffix=".exe" ;;
  *)
    data=${XDG_DATA_HOME:-}
    [[ "$data" == /* ]] || data="$HOME/.local/share"
    folder="$data/Ostrevan/drive_c/files"
    suffix=""
    ;;
esac

# Single-configuration builds put the programs in simulator/, multi-configuration ones (Visual
# Studio) in simulator/Release/.
programs="$build/simulator"
[ -x "$programs/plant$suffix" ] || [ ! -d "$build/simulator/Release" ] || programs="$build/simulator/Release"
if [ ! -x "$programs/plant$suffix" ] || [ ! -x "$programs/clear$suffix" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --config Release --target plant clear
  [ -x "$programs/plant$suffix" ] || programs="$build/simulator/Release"
fi

mkdir -p "$folder"
for name in clear plant; do
  target="$folder/$name$suffix"
  if [ -e "$target" ] && ! grep -aq "$mark" "$target"; then
    echo "Another simulator is installed in $folder ($name$suffix is not the stand-in simulator);"
    echo "it is left in place and the stand-in simulator is not installed."
    exit 0
  fi
done
for name in clear plant; do
  # Copy beside, then rename over: a `plant` that is running keeps its old file.
  cp "$programs/$name$suffix" "$folder/.$name$suffix.installing"
  chmod 755 "$folder/.$name$suffix.installing"
  mv -f "$folder/.$name$suffix.installing" "$folder/$name$suffix"
done
echo "Stand-in simulator installed: $folder/clear$suffix and $folder/plant$suffix"
