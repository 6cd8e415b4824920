#!/usr/bin/env bash
# Takes the README's picture of an experiment's page: the demo plant, cell 4, every combination
# of 2 or 3 part types, opened in Debian's headless Chromium.
# Usage: scripts/experiment-screenshot.sh [BUILD_DIR] [PNG]   (default: build, docs/experiment.png)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
png=${2:-docs/experiment.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/ostrevan-initdb" "$work/demo.mdb" > /dev/null
"$build/experiment/ostrevan-experiment" --database "$work/demo.mdb" --cell 4 --types 2-3 \
  --replications 5 --parts 300 --out "$work/part-mix"
# Chromium refuses to run as root inside its sandbox; only then is the sandbox left off.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --window-size=1200,1560 \
  --screenshot="$png" "file://$work/part-mix/experiment.html" 2> "$work/chromium.log"
echo "wrote $png"
