#!/usr/bin/env bash
# Builds the engine, the tools and the stand-in simulator for 64-bit Windows with the mingw-w64
# cross compiler and runs their tests under Wine, against the same fixtures as the Linux build.
# Called by the test command; runs on its own as well. Usage: scripts/windows_tests.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-win}")
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DOSTREVAN_BUILD_GUI=OFF -DOSTREVAN_BUILD_BENCH=OFF \
  -DOSTREVAN_BUILD_ENGINE=OFF
wine=$(sed -n 's/^WINE_PROGRAM:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -z "$wine" ] || [ ! -x "$wine" ]; then
  echo "windows_tests: no Wine found" >&2
  exit 1
fi

# A Wine prefix of the build's own, made once; no display is needed for console programs.
# A persistent wine server for the run: each test program then starts in a tenth of a second
# instead of bringing up a server of its own.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver="$(dirname "$wine")/wineserver"
mkdir -p "$WINEPREFIX"
"$wineserver" -k 2>/dev/null || true  # one left by an interrupted run
"$wineserver" -p
trap '"$wineserver" -k || true' EXIT
# wineboot makes the prefix the first time, and each time starts Wine's own background
# processes with their output elsewhere: started by the first test program instead, they would
# keep its output pipe open and ctest would wait for them.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
else
  "$wine" wineboot >/dev/null 2>&1 || true
fi

cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
