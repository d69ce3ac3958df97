#!/usr/bin/env bash
# Runs groups of make targets side by side, the targets of one group one
# after another:
#   scripts/test-lanes.sh windows "test-windows" x11 "test-x11 test-x11-e2e"
# Most suites spend their time waiting for a display, a window manager or an
# emulated 32-bit process rather than computing, so two groups on separate
# displays take little longer than the longer one alone. Each line is shown
# as it comes, marked with its group's name; at the end each group's result
# and time, and the whole output of a group that failed, unmarked, in one
# piece.
set -uo pipefail
cd "$(dirname "$0")/.."
[ $(($# % 2)) -eq 0 ] && [ $# -gt 0 ] || { echo "usage: $0 NAME \"TARGETS\" [NAME \"TARGETS\"...]" >&2; exit 2; }

logs=$(mktemp -d)
names=() lanes=()
trap 'kill 0 2>/dev/null' INT TERM
trap 'rm -rf "$logs"' EXIT

while [ $# -gt 0 ]; do
  name=$1 targets=$2
  shift 2
  names+=("$name")
  (
    start=$(date +%s)
    # shellcheck disable=SC2086 # the targets are words
    make --no-print-directory $targets 2>&1 | tee "$logs/$name.log" | sed -u "s/^/[$name] /"
    echo "${PIPESTATUS[0]}" >"$logs/$name.rc"
    echo $(($(date +%s) - start)) >"$logs/$name.time"
  ) &
  lanes+=($!)
done
wait "${lanes[@]}"

failed=0
for name in "${names[@]}"; do
  rc=$(cat "$logs/$name.rc")
  if [ "$rc" -ne 0 ]; then
    failed=1
    echo "==== group $name failed; its whole output:"
    cat "$logs/$name.log"
  fi
done
for name in "${names[@]}"; do
  rc=$(cat "$logs/$name.rc")
  printf '%s: %s in %s s\n' "$name" "$([ "$rc" -eq 0 ] && echo passed || echo "FAILED (exit $rc)")" \
    "$(cat "$logs/$name.time")"
done
exit $failed
