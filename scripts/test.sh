#!/usr/bin/env bash
# The test command: installs what the tests need, builds, and runs every test with ctest.
# Works without a display (screen tests use Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_node

# The npm reader of the file format, pinned by its lock file.
if [ -f tests/readers/package.json ]; then
  (cd tests/readers && npm ci --no-audit --no-fund --loglevel=error)
fi

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
