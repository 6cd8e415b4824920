#!/usr/bin/env bash
# The run command: installs what the program needs, builds it in Release, creates the demo plant
# database when there is none, installs the stand-in simulator, and starts the program on the
# user's display.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "ostrevan: no display to show the program on (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  exit 1
fi
# A local X display that nobody serves would make the program fail with a long message.
if [ -z "${WAYLAND_DISPLAY:-}" ] && [[ "${DISPLAY}" =~ ^:([0-9]+) ]] &&
   [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
  echo "ostrevan: the display ${DISPLAY} is not running." >&2
  exit 1
fi

source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOSTREVAN_BUILD_TESTS=OFF \
      -DOSTREVAN_BUILD_BENCH=OFF > /dev/null
cmake --build build-release -j"$(nproc)"

# The demo plant, unless a database is already in place (the tool never overwrites one).
if [ -x build-release/tools/ostrevan-initdb ]; then
  build-release/tools/ostrevan-initdb --if-missing
fi
if [ -x scripts/install-simulator.sh ]; then
  scripts/install-simulator.sh build-release
fi

exec build-release/app/ostrevan
