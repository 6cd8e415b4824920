#!/usr/bin/env bash
# The test command: installs what the tests need, builds, and runs every test with ctest.
# Works without a display (screen tests use Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
                "${PACKAGING_PACKAGES[@]}"
ensure_node

# The npm reader of the file format, pinned by its lock file.
if [ -f tests/readers/package.json ]; then
  (cd tests/readers && npm ci --no-audit --no-fund --loglevel=error)
fi

jobs=$(nproc)
# Every build here fails on a warning in the project's own code.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOSTREVAN_WARNINGS_AS_ERRORS=ON
cmake --build build -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

# The same sources built for Windows, their tests run under Wine.
scripts/windows_tests.sh build-win build

# Fuzzing the engine's file reading: a short, bounded libFuzzer run with AddressSanitizer and
# UndefinedBehaviorSanitizer, seeded with the fixtures (files larger than 512 KB are left out of
# the seeds to keep each run fast). Any crash, hang or sanitizer report fails the test command.
fixtures=../shared/fixtures/jet4
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DOSTREVAN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREVAN_WARNINGS_AS_ERRORS=ON
cmake --build build-fuzz -j"$jobs" --target jet_read_fuzzer
fuzz_dir=$(mktemp -d)
mkdir -p "$fuzz_dir/corpus" "$fuzz_dir/seeds"
if [ -d "$fixtures" ]; then
  find "$fixtures" -name '*.mdb' -size -512k -exec cp {} "$fuzz_dir/seeds/" \;
fi
build-fuzz/tests/fuzz/jet_read_fuzzer -max_total_time=60 -max_len=300000 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$fuzz_dir/" "$fuzz_dir/corpus" "$fuzz_dir/seeds"
# The property blob decoder and the default values it gives, from no seed: a shorter run.
cmake --build build-fuzz -j"$jobs" --target jet_properties_fuzzer
mkdir -p "$fuzz_dir/properties"
build-fuzz/tests/fuzz/jet_properties_fuzzer -max_total_time=20 -max_len=4096 -timeout=10 \
  -artifact_prefix="$fuzz_dir/" "$fuzz_dir/properties"
rm -rf "$fuzz_dir"
