#!/usr/bin/env bash
# What `plant`'s window costs a run: the program on the ten-machine cell of bench/simulator_cell/
# with breakdowns, at 10^6 parts, without the window (--no-window) and with it
# (--close-when-done, on an Xvfb display), timed by hyperfine in rounds (ROUNDS, RUNS), and again
# in pairs taken turn about (PAIRS, default 30) with the simulation's own time from the log. The
# window is built only where Qt Widgets and Charts were found; without them both commands are the
# same program.
#
# Usage: bench/plant_window_compare.sh [BUILD_DIR] [PARTS]     (defaults: build, 1000000)
# Needs: a built `plant`, hyperfine, xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
parts=${2:-1000000}
plant="$(pwd)/$build/simulator/plant"
[ -x "$plant" ] || { echo "no $plant; build the target plant first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (xvfb)" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp bench/simulator_cell/*.txt "$folder/"
rates="0.006 0.007 0.008 0.009 0.01 0.011 0.012 0.013 0.014 0.015"

cat > "$folder/measure.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
echo "load: \$(cut -d' ' -f1-3 /proc/loadavg) on \$(nproc) cores"
# hyperfine times its two commands one series after the other, and on a shared machine the speed
# can drift between them: ROUNDS rounds (default 4) of RUNS runs each (default 15), the two modes
# in turn first, so that a drift falls on both alike.
without="$plant --no-window $folder/ 5 10 $parts $rates"
with="$plant --close-when-done $folder/ 5 10 $parts $rates"
for round in \$(seq ${ROUNDS:-4}); do
  if [ \$((round % 2)) -eq 1 ]; then first=\$without second=\$with; else first=\$with second=\$without; fi
  hyperfine -N --warmup 3 --runs ${RUNS:-15} --export-json "$folder/h\$round.json" "\$first" "\$second"
done
# Pairs taken turn about, each mode first in every other pair, so that a change of the machine's
# load falls on both alike: the wall time of each run and the simulation's own time from the log.
for i in \$(seq ${PAIRS:-30}); do
  modes="--no-window --close-when-done"
  [ \$((i % 2)) -eq 0 ] && modes="--close-when-done --no-window"
  for mode in \$modes; do
    start=\$EPOCHREALTIME
    "$plant" \$mode "$folder/" 5 10 $parts $rates 2>/dev/null
    end=\$EPOCHREALTIME
    echo "\$i \$mode \$start \$end \$(sed -n 's/.*simulation done in \\([0-9.]*\\) s.*/\\1/p' "$folder/plant.log")"
  done
done > "$folder/pairs.txt"
echo "load: \$(cut -d' ' -f1-3 /proc/loadavg)"
INNER
chmod +x "$folder/measure.sh"
xvfb-run -a -s '-screen 0 1600x1000x24' "$folder/measure.sh" 2>&1 | grep -v XDG_RUNTIME_DIR
python3 - "$folder" <<'PY'
import glob, json, statistics, sys
rounds = []
for name in sorted(glob.glob(sys.argv[1] + "/h*.json")):
    means = {("--no-window" in r["command"]): r["mean"] for r in json.load(open(name))["results"]}
    rounds.append((means[False], means[True]))
print("hyperfine, %d rounds in turn: %s; mean of the rounds: with the window %.3f s, without "
      "%.3f s, %+.1f %%" % (len(rounds), ", ".join("%+.1f %%" % (100 * (w / wo - 1))
                                                     for w, wo in rounds),
                            statistics.mean(w for w, _ in rounds),
                            statistics.mean(wo for _, wo in rounds),
                            100 * (statistics.mean(w / wo for w, wo in rounds) - 1)))
runs = {}
for line in open(sys.argv[1] + "/pairs.txt"):
    i, mode, start, end, sim = line.split()
    runs.setdefault(mode, {})[int(i)] = (float(end) - float(start), float(sim))
without, with_ = runs["--no-window"], runs["--close-when-done"]
pairs = sorted(set(without) & set(with_))
ratios = sorted(with_[i][0] / without[i][0] for i in pairs)
median = lambda values: statistics.median(values)
print("pairs taken turn about (%d): with the window %.3f s, without %.3f s (medians); "
      "median of the pairs' ratios %+.1f %%, middle half %+.1f .. %+.1f %%"
      % (len(pairs), median([with_[i][0] for i in pairs]), median([without[i][0] for i in pairs]),
         100 * (median(ratios) - 1), 100 * (ratios[len(ratios) // 4] - 1),
         100 * (ratios[(3 * len(ratios)) // 4] - 1)))
print("simulation alone (from the log): with the window %.3f s, without %.3f s (medians)"
      % (median([with_[i][1] for i in pairs]), median([without[i][1] for i in pairs])))
PY
