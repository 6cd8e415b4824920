#!/usr/bin/env bash
# Builds the engine, the tools and the stand-in simulator for 64-bit Windows with the mingw-w64
# cross compiler and runs their tests under Wine, against the same fixtures as the Linux build.
# Called by the test command; runs on its own as well.
# Usage: scripts/windows_tests.sh [BUILD_DIR [LINUX_BUILD_DIR]]
#   LINUX_BUILD_DIR (default build): a Linux build whose ostrevan-mdb the Windows one is compared
#   with, byte for byte; the comparison is skipped when that build has no such program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-win}")
linux_tool=$(realpath -m "${2:-build}/jet/ostrevan-mdb")
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DOSTREVAN_BUILD_DESKTOP=OFF -DOSTREVAN_BUILD_QT_TOOLS=OFF \
  -DOSTREVAN_BUILD_BENCH=OFF -DOSTREVAN_WARNINGS_AS_ERRORS=ON \
  -DOSTREVAN_LINUX_MDB_TOOL="$linux_tool"
wine=$(sed -n 's/^WINE_PROGRAM:FILEPATH=//p' "$build/CMakeCache.txt")
if [ -z "$wine" ] || [ ! -x "$wine" ]; then
  echo "windows_tests: no Wine found" >&2
  exit 1
fi

cmake --build "$build" -j"$jobs"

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
# Each test program started once before ctest lists its tests: in a new prefix the first start
# of a program has been seen to fail without a word, and a failed listing fails the whole run.
find "$build/tests" -name '*_test.exe' | while read -r program; do
  "$wine" "$program" --gtest_list_tests >/dev/null 2>&1 || true
done

started=$(date +%s)
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
echo "windows_tests: the tests under Wine took $(( $(date +%s) - started )) s"
