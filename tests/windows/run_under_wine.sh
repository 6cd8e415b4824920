#!/usr/bin/env bash
# Starts a Windows program under Wine: run_under_wine.sh WINE PROGRAM [ARGUMENT...]. The Windows
# build's tests, and their listing by gtest_discover_tests, go through it.
#
# Now and then Wine ends a program's start with exit code 1 before the program ran a line, with
# nothing on either stream; one such start in the listing of the tests fails the whole test run.
# A test program always prints before it ends, so a start that failed without a byte of output
# is tried again, twice at most. Once the program printed anything it ran, and its result stands.
set -u
wine=$1
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
  # Both streams pass straight on while the program runs; copies tell whether it printed.
  { "$wine" "$@" | tee "$out"; } 2> >(tee "$err" >&2)
  code=${PIPESTATUS[0]}
  wait $!  # the copy of the error stream, to its end
  if [ "$code" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
    exit "$code"
  fi
  echo "run_under_wine: $(basename "$1") ended with exit code $code before printing anything" \
       "(start $attempt of 3)" >&2
done
exit "$code"
