#!/usr/bin/env bash
# Runs the Slurm tests of ostrevan-experiment (the program given) on a one-node cluster of its
# own, started for them and stopped whatever happens: its jobs cancelled and waited for, then
# the daemons stopped by their process ids. Skips (77) where Slurm is not installed.
set -uo pipefail
tests=$1
here=$(cd "$(dirname "$0")" && pwd)
cluster_script=$here/../../scripts/slurm-cluster.sh
for program in slurmctld slurmd sbatch munged; do
  if ! command -v "$program" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$program" ]; then
    echo "SKIP: $program is not installed (scripts/packages.sh installs Slurm)"
    exit 77
  fi
done
export PATH=$PATH:/usr/sbin
dir=$(mktemp -d "${TMPDIR:-/tmp}/ostrevan-slurm.XXXXXX")
cleanup() {
  "$cluster_script" stop "$dir" || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if ! "$cluster_script" start "$dir/cluster" >/dev/null; then
  cat "$dir"/cluster/log/*.log >&2 2>/dev/null
  exit 1
fi
dir_cluster=$dir/cluster
# shellcheck disable=SC1091
. "$dir_cluster/env"
# The cleanup stops the cluster in its own folder.
cleanup() {
  "$cluster_script" stop "$dir_cluster" || true
  rm -rf "$dir"
}
"$tests"
