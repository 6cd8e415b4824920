#!/bin/sh
# A simulator program for `ostrevan-experiment --simulator`, wrapping a simulator that does not
# meet docs/simulator-programs.md by itself. This one wraps the stand-in `plant` (which does),
# so that it can be tried as it stands; the three marked steps are where another simulator's
# own command line and result format go.
#
#   ostrevan-experiment ... --simulator /path/to/simulator-wrapper.sh
#
# SIMULATOR names the program wrapped (default: `plant` beside this script, else on PATH).
set -eu

files=$1   # the run's folder, standing for c:\files: input files in, results out
shift      # NTYPES NMACHINES NPARTS RATE1 ... RATEn
seed=${PLANT_SEED:?PLANT_SEED is not set}

here=$(dirname "$0")
simulator=${SIMULATOR:-}
if [ -z "$simulator" ]; then
  if [ -x "$here/plant" ]; then simulator=$here/plant; else simulator=plant; fi
fi

# 1. Translate the run into the wrapped simulator's terms: here the same folder, arguments and
#    seed, without a window.
# 2. Run it; a non-zero exit code fails the run, and the last line on standard error says why.
PLANT_SEED=$seed "$simulator" --no-window "$files" "$@"

# 3. Leave the results as "$files/plantresults.json" with the fields the contract lists,
#    written under another name and renamed into place. The stand-in has written it already;
#    another simulator's output would be converted here.
test -s "$files/plantresults.json" || { echo "no results were written" >&2; exit 1; }
