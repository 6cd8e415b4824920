#!/usr/bin/env bash
# The engine's figures against their peers and limits, measured in one run and printed as ratios:
#   single saves     insert, update and delete of one step in the 100,000-step plant, taken
#                    turn about with the disk's floor (a bare 4 KB write + fdatasync loop in the
#                    same folder), 100 of each at a time: goal at least 0.9 of the floor; and
#                    the floor's sync alone after 40 us of other work against back to back,
#                    and saves of three pages without the table engine against the floor;
#                    and the journal's system calls alone, with no engine, against the floor:
#                    every call of a save, without checkpoints, and the record alone;
#                    and the same single saves on a file in tmpfs: a save's time without the
#                    flush
#   dump             `ostrevan-mdb dump` of PROCESS_PLAN_STEP (100,000 rows) against mdbtools'
#                    mdb-export and the npm package mdb-reader, one hyperfine run on one core:
#                    goal at most 1/25 of mdb-export's time, peak memory under 8 MB
#   open + scan      every field of the 100,000 rows, a block of rows at a time: goal 40 M rows/s
#   step list        the part screen's re-read of the 100,000 steps against the raw scan: goal
#                    at most 5 ms
#   bulk insert      `ostrevan-mdb insert` of 1,000,000 JSON Lines rows into the small plant as
#                    one save, the median of three runs: goal at most 3 s; CPU time (both of its
#                    threads) and peak memory shown
# The machine's load is printed with the figures: the benchmarks share it with other work.
#
# Usage: bench/jet_limits_compare.sh [BUILD_DIR]     (default: build)
# Needs: a Release build (ostrevan-mdb and the benchmarks), hyperfine, mdbtools, /usr/bin/time,
# python3; node with tests/readers installed (npm ci there) for the mdb-reader line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/jet/ostrevan-mdb"
file=../shared/fixtures/jet4/ostrevan-100k.mdb
small=../shared/fixtures/jet4/ostrevan-small.mdb
table=PROCESS_PLAN_STEP
core=${BENCH_CORE:-2}
for program in "$tool" "$build/bench/bench_jet_write_saves" "$build/bench/bench_jet_scan"; do
  [ -x "$program" ] || { echo "no $program; build it first" >&2; exit 1; }
done
[ -f "$file" ] && [ -f "$small" ] || { echo "no fixtures in ../shared/fixtures/jet4" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }

# A Google Benchmark counter of one benchmark, as a number: the median of five runs.
counter() {  # program filter counter
  "$1" --benchmark_filter="$2" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null |
    python3 -c "
import json, sys
runs = [b for b in json.load(sys.stdin)['benchmarks'] if b.get('aggregate_name') == 'median']
print(runs[0].get('$3', runs[0]['real_time']))"
}

echo "single saves against the disk's floor, taken turn about (load $(load))"
"$build/bench/bench_jet_write_saves" --benchmark_filter='BM_SavesAgainstFloor' \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
for b, kind in zip(json.load(sys.stdin)["benchmarks"], ["insert", "update", "delete"]):
    print("  %-7s %7.0f saves/s  floor %7.0f/s  ratio %.2f (goal: 0.9 or more)"
          % (kind, b["saves_per_second"], b["floor_per_second"], b["ratio"]))'
# The same without the table engine: the share of the floor the journal's own calls leave.
"$build/bench/bench_jet_write_saves" --benchmark_filter='BM_BareSavesAgainstFloor' \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print("  saves without the table engine (three pages): %.0f saves/s, floor %.0f/s, ratio %.2f"
      % (b["saves_per_second"], b["floor_per_second"], b["ratio"]))'
# The journal's system calls alone, made straight to the files with no engine: every call of a
# save of three pages, the same without checkpoints, and the record alone (lock, write and sync,
# unlock). The first is the most any save of this journal's design can reach on this disk.
"$build/bench/bench_jet_write_saves" --benchmark_filter='BM_JournalCallsAgainstFloor' \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
names = ["every call of a save", "without checkpoints", "the record alone"]
for b, name in zip(json.load(sys.stdin)["benchmarks"], names):
    print("  the journal'"'"'s calls, no engine, %-21s %5.0f saves/s, floor %5.0f/s, ratio %.2f"
          % (name + ":", b["saves_per_second"], b["floor_per_second"], b["ratio"]))'
# What the disk's sync alone costs when it does not follow the last one at once, as a save's
# does not (it works between its syncs).
"$build/bench/bench_jet_write_saves" --benchmark_filter='BM_FloorAfterWork/40/' \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print("  the floor sync alone after 40 us of work: %.0f us, back to back %.0f us (%.2f)"
      % (b["sync_us_after_work"], b["sync_us_back_to_back"], b["ratio"]))'
# A save's own time without the flush: the same single saves on a file in memory (tmpfs), where
# a sync costs next to nothing. At a floor of 100 us, 0.9 of it leaves about 11 us for this.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  mkdir -p "/dev/shm/jet_limits_$$"
  TMPDIR="/dev/shm/jet_limits_$$" "$build/bench/bench_jet_write_saves" \
    --benchmark_filter='BM_Single(Insert|Update|Delete)/1/' --benchmark_repetitions=3 \
    --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"]
print("  a save without the flush (file in tmpfs): " +
      ", ".join("%s %.1f us" % (b["run_name"].split("/")[0][len("BM_Single"):].lower(), b["real_time"])
                for b in runs))'
  rm -rf "/dev/shm/jet_limits_$$"
fi

echo
echo "dump against mdb-export and mdb-reader, on core $core (load $(load))"
commands=("$tool dump $file $table" "mdb-export $file $table")
if command -v node >/dev/null && [ -d tests/readers/node_modules/mdb-reader ]; then
  commands+=("node tests/readers/dump.mjs $file $table")
fi
taskset -c "$core" hyperfine -N --warmup 5 --runs 30 --output=null --export-json "$work/dump.json" \
  "${commands[@]}" > /dev/null
python3 - "$work/dump.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
ours = runs[0]["median"]
for r in runs:
    print("  %-60s %8.1f ms  %6.3f of ours" % (r["command"][:60], r["median"] * 1000, r["median"] / ours))
print("  dump / mdb-export: 1/%.1f (goal: 1/25 or less)" % (runs[1]["median"] / ours))
PY
kb=$(/usr/bin/time -f "%M" "$tool" dump "$file" "$table" 2>&1 >/dev/null | tail -1)
echo "  dump peak memory: $kb KB (goal: under 8192 KB)"

echo
echo "open + scan, and the part screen's step list (load $(load))"
scan=$(counter "$build/bench/bench_jet_scan" 'BM_OpenScanBlocks' rows_per_second)
scan_ms=$(counter "$build/bench/bench_jet_scan" 'BM_OpenScanBlocks' real_time)
printf '  open + scan: %.1f M rows/s (goal 40)\n' "$(python3 -c "print($scan/1e6)")"
if [ -x "$build/bench/bench_ui_part_screen_refill" ]; then
  steps_ms=$(QT_QPA_PLATFORM=offscreen counter "$build/bench/bench_ui_part_screen_refill" 'StepScan' real_time)
  printf '  step list re-read: %.2f ms, raw open + scan %.2f ms, ratio %.2f (goal: 5 ms or less)\n' \
    "$steps_ms" "$scan_ms" "$(python3 -c "print($steps_ms/$scan_ms)")"
fi

echo
echo "bulk insert of 1,000,000 rows as one save (load $(load))"
python3 - "$work/rows.jsonl" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    for i in range(1000000):
        out.write('{"PROCESS_PLAN_ID": %d, "OPERATION_NO": %d, "MACHINE_ID": %d, "MACHINE_TIME": %d, "PART_ID": %d}\n'
                  % (i % 30000, i % 10, i % 10 + 1, i % 97, i % 300))
PY
# The median of three runs, each into a fresh copy of the plant.
for run in 1 2 3; do
  cp "$small" "$work/plant.mdb"
  chmod u+w "$work/plant.mdb"
  /usr/bin/time -f "%e %U %M" -a -o "$work/insert.time" "$tool" insert "$work/plant.mdb" "$table" \
    < "$work/rows.jsonl" > "$work/inserted" 2> /dev/null
done
read -r seconds user kb < <(sort -n "$work/insert.time" | sed -n 2p)
printf '  %s in %.2f s (%.0f rows/s; %.2f s CPU), peak memory %s KB; ratio to the goal of 3 s: %.2f\n' \
  "$(cat "$work/inserted")" "$seconds" "$(python3 -c "print(1e6/$seconds)")" "$user" "$kb" \
  "$(python3 -c "print($seconds/3)")"
echo
echo "load at the end: $(load)"
