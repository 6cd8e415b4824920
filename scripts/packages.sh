#!/usr/bin/env bash
# Installs Debian packages that are not there yet. Sourced by the run and test commands.
# Usage: ensure_packages NAME...
ensure_packages() {
  local missing=()
  local name
  for name in "$@"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' || missing+=("$name")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the desktop program needs.
# qt6-charts-dev and libqt6opengl6-dev (which its CMake files need) give `plant` its window.
BUILD_PACKAGES=(build-essential cmake qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl1-mesa-dev
                fonts-liberation)
# What the tests need on top: test frameworks, the independent readers of the file format,
# a fuzzing compiler, the simulator's reference model, screenshots and timings of its window,
# a browser for the experiment's page, a fixed clock for comparing the files two builds write
# (bench/written_bytes_compare.sh), and a one-node Slurm cluster for the experiment's job
# arrays (scripts/slurm-cluster.sh).
TEST_PACKAGES=(libgtest-dev libbenchmark-dev mdbtools clang libclang-rt-14-dev
               python3 python3-simpy xvfb xauth imagemagick hyperfine chromium faketime
               slurmctld slurmd slurm-client munge)
# The Windows build and its tests under Wine (GoogleTest's sources are built for the target),
# and the Debian package with its check.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest)
PACKAGING_PACKAGES=(dpkg-dev lintian file help2man)

# Node.js with npm, for the npm reader of the file format. A machine may have them from
# elsewhere than Debian (Debian's npm package then conflicts): only a missing one is installed.
ensure_node() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 && return 0
  ensure_packages nodejs npm
}
