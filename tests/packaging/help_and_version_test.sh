#!/usr/bin/env bash
# Every program answers --help and --version alike: exit 0, the text on standard output and
# nothing on standard error; the help starts with the program's usage line. The desktop
# program answers without a display (it must not reach the window system for them).
# Usage: help_and_version_test.sh PROGRAM...   (paths of the built programs)
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for program in "$@"; do
  name=$(basename "$program")
  for option in --help --version; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" \
      >"$work/out" 2>"$work/err" </dev/null
    code=$?
    [ "$code" -eq 0 ] || fail "$name $option exits $code"
    [ -s "$work/err" ] && fail "$name $option writes to standard error: $(head -3 "$work/err")"
    case "$option" in
      --help)
        head -1 "$work/out" | grep -q "^Usage: $name\b" ||
          fail "$name --help does not start with its usage: $(head -1 "$work/out")"
        grep -q -- "--version" "$work/out" || fail "$name --help does not list --version"
        ;;
      --version)
        [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q " [0-9][0-9.]*$" "$work/out" ||
          fail "$name --version is not one line ending in the version: $(cat "$work/out")"
        ;;
    esac
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "--help and --version: $# programs ok"
