#!/usr/bin/env bash
# The stand-in simulator against the SimPy model of the same rules, on the ten-machine cell of
# bench/simulator_cell/ without breakdowns, and the `plant` program's peak memory at 10^4, 10^5
# and 10^6 parts (it should not grow with the number of parts).
#
# Usage: bench/simulator_compare.sh [BUILD_DIR]     (default: build)
# Needs: a built `plant` (cmake --build BUILD_DIR --target plant), GNU time (/usr/bin/time),
# Debian's python3-simpy; hyperfine is used for the timings when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
plant="$build/simulator/plant"
[ -x "$plant" ] || { echo "no $plant; build the target plant first" >&2; exit 1; }
python=/usr/bin/python3
"$python" -c 'import SimPy.Simulation' 2>/dev/null || python=python3
"$python" -c 'import SimPy.Simulation' || { echo "no python3 with SimPy (python3-simpy)" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp bench/simulator_cell/*.txt "$folder/"
rates="0 0 0 0 0 0 0 0 0 0"
wip=20   # the simulator's default for ten machines: two parts per machine

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", a / b }'; }

seconds_of() {  # command... -> mean wall-clock seconds
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs 5 --export-json "$folder/h.json" "$*" >/dev/null
    "$python" -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["mean"])' "$folder/h.json"
  else
    /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1
  fi
}

echo "plant, ten-machine cell, no breakdowns"
printf "%10s %12s %14s %16s\n" parts seconds "parts/s" "peak memory KiB"
for parts in 10000 100000 1000000; do
  s=$(seconds_of "$plant" --no-window "$folder/" 5 10 $parts $rates)
  peak=$(/usr/bin/time -f "%M" "$plant" --no-window "$folder/" 5 10 $parts $rates 2>&1 >/dev/null | tail -1)
  printf "%10d %12s %14s %16s\n" $parts "$s" "$(ratio $parts "$s")" "$peak"
  [ $parts -eq 1000000 ] && plant_rate=$(ratio $parts "$s")
done

simpy_parts=10000
s=$(seconds_of "$python" tests/simulator/reference_model.py "$folder" 5 10 $simpy_parts $wip)
simpy_rate=$(ratio $simpy_parts "$s")
printf "\nSimPy model, %d parts: %s s, %s parts/s\n" $simpy_parts "$s" "$simpy_rate"
printf "plant at 10^6 parts is %s times the SimPy model's speed\n" "$(ratio "$plant_rate" "$simpy_rate")"
