#!/usr/bin/env bash
# Reading PROCESS_PLAN_STEP of ostrevan-100k.mdb (100,000 rows of five Integer columns) with
# `ostrevan-mdb dump`, with mdbtools' `mdb-export` and with the npm package mdb-reader (through
# tests/readers/dump.mjs), timed in one hyperfine run, then each program's peak memory (GNU time).
# Goals: the dump takes at most 1/25 of mdb-export's time, with a peak under 8 MB.
#
# Usage: bench/jet_read_compare.sh [BUILD_DIR]     (default: build)
# Needs: a built ostrevan-mdb, hyperfine, mdbtools, /usr/bin/time; node with tests/readers
# installed (npm ci there) for the mdb-reader line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/jet/ostrevan-mdb"
file=../shared/fixtures/jet4/ostrevan-100k.mdb
table=PROCESS_PLAN_STEP
[ -x "$tool" ] || { echo "no $tool; build the target ostrevan-mdb first" >&2; exit 1; }
[ -f "$file" ] || { echo "no $file" >&2; exit 1; }

commands=("$tool dump $file $table" "mdb-export $file $table")
if command -v node >/dev/null && [ -d tests/readers/node_modules/mdb-reader ]; then
  commands+=("node tests/readers/dump.mjs $file $table")
fi

hyperfine --warmup 2 --runs 10 --output=null "${commands[@]}"

echo
echo "Peak memory (maximum resident set size):"
for command in "${commands[@]}"; do
  # shellcheck disable=SC2086
  kb=$(/usr/bin/time -f "%M" $command 2>&1 >/dev/null | tail -1)
  printf '  %8s KB  %s\n' "$kb" "$command"
done
