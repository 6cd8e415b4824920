#!/usr/bin/env bash
# Whether two builds of the engine write the same bytes: the same sequences of saves, run by each
# build's ostrevan-mdb and ostrevan-initdb on fresh copies of the fixtures, and the files that
# result compared byte for byte. A change that only moves or renames code must leave every line
# "same"; one that changes what is written shows which workload it reaches.
#
# Workloads (those of the benchmarks, through the command line):
#   bulk insert   1,000,000 steps into the small plant as one save (jet_limits_compare.sh)
#   single saves  100 inserts, 100 updates and 100 deletes of steps in the 100,000-step plant,
#                 each one save (BM_SingleInsert, BM_SingleUpdate, BM_SingleDelete)
#   refill        1,000 run-table rows of the small plant inserted, every other one deleted, and
#                 1,000 inserted again, one save each (BM_EmptyAndRefill)
#   long values   memos inline and on long value pages inserted, grown, shrunk and deleted
#   new files     the demo plant and the empty plant, made at one fixed time (faketime)
# The journals left beside the files are not compared: each names its file by device and inode
# and salts its records, so no two runs write the same journal.
#
# Usage: bench/written_bytes_compare.sh OLD_BUILD_DIR NEW_BUILD_DIR
# Needs: both builds' jet/ostrevan-mdb and tools/ostrevan-initdb; python3; faketime for the new
# files (the line is skipped without it).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 2 ] || { echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
fixtures=../shared/fixtures/jet4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
with open(work + "/bulk.jsonl", "w") as out:
    for i in range(1000000):
        out.write('{"PROCESS_PLAN_ID": %d, "OPERATION_NO": %d, "MACHINE_ID": %d, "MACHINE_TIME": %d, "PART_ID": %d}\n'
                  % (i % 30000, i % 10, i % 10 + 1, i % 97, i % 300))
with open(work + "/memo.jsonl", "w") as out:
    for i in range(40):
        text = ("memo %d " % i) * (1 + (i * 97) % 1500)  # from a few bytes to ~12 KB
        out.write(json.dumps({"PROJ_ID": 100 + i, "PROJ_NAME": "p%d" % i, "PROJ_PROP_AUTHOR": text}) + "\n")
PY

# run BUILD OUT: every workload with BUILD's programs, the resulting files into OUT.
run() {
  local tool="$1/jet/ostrevan-mdb" initdb="$1/tools/ostrevan-initdb" out="$2" f
  mkdir -p "$out"
  fresh() { cp "$fixtures/$1" "$out/$2"; chmod u+w "$out/$2"; }

  fresh ostrevan-small.mdb bulk.mdb
  "$tool" insert "$out/bulk.mdb" PROCESS_PLAN_STEP < "$work/bulk.jsonl" > /dev/null 2>&1

  fresh ostrevan-100k.mdb single.mdb
  f="$out/single.mdb"
  for i in $(seq 0 99); do
    echo "{\"PROCESS_PLAN_ID\": $((i % 30000)), \"OPERATION_NO\": $((i % 10)), \"MACHINE_ID\": $((i % 10 + 1)), \"MACHINE_TIME\": 5, \"PART_ID\": $((i % 300))}" |
      "$tool" insert "$f" PROCESS_PLAN_STEP > /dev/null
  done
  for i in $(seq 1 100); do
    "$tool" update "$f" PROCESS_PLAN_STEP $((i * 997)) "{\"PART_ID\": $((i % 300))}" > /dev/null
  done
  for i in $(seq 1 100); do "$tool" delete "$f" PROCESS_PLAN_STEP $((i * 991)) > /dev/null; done

  fresh ostrevan-small.mdb refill.mdb
  f="$out/refill.mdb"
  refill() {
    for i in $(seq "$1" "$2"); do
      echo "{\"PROCESS_PLAN_ID\": $i, \"OPERATION_NO\": $((i % 10)), \"MACHINE_ID\": $((i % 10 + 1)), \"MACHINE_TIME\": 3, \"CELL_ID\": 1, \"PART_ID\": $((i % 12))}" |
        "$tool" insert "$f" FINAL > /dev/null
    done
  }
  refill 0 999
  for i in $(seq 1 500); do "$tool" delete "$f" FINAL "$i" > /dev/null; done
  refill 1000 1999

  fresh test2V2000.mdb memo.mdb
  f="$out/memo.mdb"
  "$tool" insert "$f" MSP_PROJECTS < "$work/memo.jsonl" > /dev/null 2>&1
  for i in 2 5 9 20; do
    "$tool" update "$f" MSP_PROJECTS $i "{\"PROJ_PROP_AUTHOR\": \"$(printf 'grown %.0s' $(seq 1 $((i * 150))))\"}" > /dev/null
    "$tool" update "$f" MSP_PROJECTS $((i + 1)) '{"PROJ_PROP_AUTHOR": "short"}' > /dev/null
  done
  for i in 30 12 3; do "$tool" delete "$f" MSP_PROJECTS $i > /dev/null; done

  if command -v faketime > /dev/null; then
    faketime -f '2027-01-01 12:00:00' "$initdb" "$out/demo.mdb" > /dev/null
    faketime -f '2027-01-01 12:00:00' "$initdb" --empty "$out/empty.mdb" > /dev/null
  fi
}

run "$1" "$work/old"
run "$2" "$work/new"
rm -f "$work"/old/*-journal "$work"/new/*-journal
for f in "$work"/old/*; do
  name=$(basename "$f")
  if cmp -s "$f" "$work/new/$name"; then verdict=same; else verdict=DIFFERENT; fi
  printf '%-12s %10d bytes  %s  %s\n' "$name" "$(stat -c %s "$f")" "$(sha256sum < "$f" | cut -c1-16)" "$verdict"
done
extra=$(cd "$work/new" && ls | grep -vxF -f <(cd "$work/old" && ls) || true)
[ -z "$extra" ] || echo "only the new build wrote: $extra"
! grep -q . <(for f in "$work"/old/*; do cmp -s "$f" "$work/new/$(basename "$f")" || echo x; done)
