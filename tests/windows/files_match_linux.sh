#!/usr/bin/env bash
# The Windows build of ostrevan-mdb, run under Wine, against the Linux build of the same source:
# - `dump` of every table of every fixture, and `tables` and `schema` of every fixture, are the
#   same bytes on both;
# - a file created and written by one is read back identically by the other, and `check`
#   passes on both; the same for a fixture copy written into by each.
# Exits 77 (skipped) when the Linux tool is not given.
# Usage: files_match_linux.sh WINE... WINDOWS_TOOL LINUX_TOOL FIXTURES (the folder of jet4/ and
# sort-order/); WINE... is the command that starts a Windows program, one word or more.
set -uo pipefail
wine=("${@:1:$#-3}")
windows_tool=${@: -3:1}
linux_tool=${@: -2:1}
fixtures=${@: -1:1}
[ -x "$linux_tool" ] || { echo "skipped: no Linux build of ostrevan-mdb at '$linux_tool'"; exit 77; }
[ -d "$fixtures" ] || { echo "skipped: no fixtures at $fixtures"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
compared=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# ostrevan-initdb sits beside each build's ostrevan-mdb, in tools/.
linux_initdb="$(dirname "$linux_tool")/../tools/ostrevan-initdb"
windows_initdb="$(dirname "$windows_tool")/../tools/ostrevan-initdb.exe"
on_linux() { "$linux_tool" "$@"; }
on_windows() { "${wine[@]}" "$windows_tool" "$@"; }
initdb_linux() { "$linux_initdb" "$@"; }
initdb_windows() { "${wine[@]}" "$windows_initdb" "$@"; }

# Both tools on the same arguments: the same output, byte for byte, and the same exit code.
same() {
  on_linux "$@" >"$work/linux.out" 2>/dev/null
  local linux_code=$?
  on_windows "$@" >"$work/windows.out" 2>/dev/null
  local windows_code=$?
  compared=$((compared + 1))
  if [ "$linux_code" != "$windows_code" ]; then
    fail "$* exits $linux_code on Linux, $windows_code under Wine"
  elif ! cmp -s "$work/linux.out" "$work/windows.out"; then
    fail "$* differs: $(cmp "$work/linux.out" "$work/windows.out" 2>&1 | head -1)"
  fi
}

for file in "$fixtures"/*/*.mdb; do
  same tables "$file"
  same schema "$file"
  while IFS= read -r table; do
    same dump "$file" "$table"
  done < <(on_linux tables "$file")
done

# A plant database made and written by `writer` (linux or windows); then both read it.
write_plant() {
  local writer=$1 file=$2
  "initdb_$writer" --empty "$file" >/dev/null || return 1
  printf '%s\n' '{"PART_ID": 1, "PART_DESCRIPTION": "Bracket 1001"}' \
                '{"PART_ID": 2, "PART_DESCRIPTION": "Gr\u00f6\u00dfe \"quoted\" \\ back"}' \
                '{"PART_ID": 3, "PART_DESCRIPTION": null}' | "on_$writer" insert "$file" PART >/dev/null || return 1
  printf '%s\n' '{"MACHINE_ID": 1, "MACHINE_NAME": "Lathe", "MACHINE_TIME": 4, "Failure_rate": 0.01}' \
                '{"MACHINE_ID": 2, "MACHINE_NAME": "Mill", "MACHINE_TIME": 6, "Failure_rate": 0.5}' |
    "on_$writer" insert "$file" MACHINE >/dev/null || return 1
  "on_$writer" update "$file" PART 3 '{"PART_DESCRIPTION": "Shaft 1003"}' >/dev/null || return 1
  "on_$writer" delete "$file" MACHINE 1 >/dev/null || return 1
}
# A copy of a fixture written into by `writer`.
write_fixture_copy() {
  local writer=$1 file=$2
  cp "$fixtures/jet4/ostrevan-small.mdb" "$file" && chmod u+w "$file" || return 1
  for i in $(seq 1 200); do
    printf '{"PART_ID": %d, "PART_DESCRIPTION": "part %d"}\n' $((5000 + i)) "$i"
  done | "on_$writer" insert "$file" PART >/dev/null || return 1
  "on_$writer" delete "$file" PART 2 >/dev/null || return 1
}
for writer in linux windows; do
  for kind in plant fixture_copy; do
    file="$work/$kind-by-$writer.mdb"
    if ! "write_$kind" "$writer" "$file"; then
      fail "$writer could not write $kind"
      continue
    fi
    on_linux check "$file" >/dev/null 2>&1 || fail "check on Linux of the $kind written by $writer"
    on_windows check "$file" >/dev/null 2>&1 || fail "check under Wine of the $kind written by $writer"
    same tables "$file"
    while IFS= read -r table; do
      same dump "$file" "$table"
    done < <(on_linux tables "$file")
  done
done
# What each wrote is what the other wrote.
for kind in plant fixture_copy; do
  for table in PART MACHINE; do
    on_linux dump "$work/$kind-by-linux.mdb" "$table" >"$work/a.out" 2>&1
    on_linux dump "$work/$kind-by-windows.mdb" "$table" >"$work/b.out" 2>&1
    compared=$((compared + 1))
    cmp -s "$work/a.out" "$work/b.out" || fail "$kind $table: what Linux wrote is not what Windows wrote"
  done
done

echo "$compared comparisons of Wine and Linux, $failures failed"
[ "$failures" -eq 0 ]
