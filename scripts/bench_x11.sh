#!/usr/bin/env bash
# The Linux edition's part of `make bench` (scripts/bench.sh calls it): the
# native quorvel on a private Xvfb display with openbox and a tray host
# (scripts/with-openbox.sh). Appends RESULT and CHECK lines to the results
# file given:
#   command cost  tile, cascade, minimize all, restore all on 10/50/100
#                 client windows, program against the same X requests made
#                 flat (bench/x11/command_bench_x11.cpp, floor_x11.cpp)
#   start-up      time to the icon docked in the tray, memory after start,
#                 against bench/x11/minimal_qt_tray.cpp (launch_bench_x11.cpp)
#   residency     CPU time of quorvel resting in the tray for a minute, from
#                 /proc, against the minimal Qt tray program making the same
#                 three reads every 500 ms (its floor), with an idle timer,
#                 and with nothing
#   scripts/bench_x11.sh <results file>
# Environment: BENCH_X11_DIR (default build/linux-x11), and bench.sh's
# BENCH_RUNS, BENCH_SIZES, BENCH_STARTS, BENCH_RESIDENT_SECONDS, BENCH_PARTS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
X11=${BENCH_X11_DIR:-build/linux-x11}
# The commands' time is the window manager's (every move waits until openbox
# has applied it), and a single run of it wanders by a fifth either way: 15
# pairs make the median steady where 7 do not.
RUNS=${BENCH_RUNS:-15}
SIZES=${BENCH_SIZES:-10 50 100}
STARTS=${BENCH_STARTS:-7}
RESIDENT=${BENCH_RESIDENT_SECONDS:-60}
PARTS=" ${BENCH_PARTS:-tick commands startup residency size} "
part() { [[ "$PARTS" == *" $1 "* ]]; }
# "x11" alone (BENCH_PARTS=x11 make bench): all three parts here, nothing under Wine.
if ! part commands && ! part startup && ! part residency; then PARTS=" commands startup residency "; fi
out=$(readlink -f "$1")

if [ "${2:-}" != --inside ]; then
  echo "bench: building the Linux edition's benchmark programs" >&2
  if [ -f "$X11/CMakeCache.txt" ]; then cmake -S . -B "$X11" >/dev/null; else cmake --preset linux-x11 >/dev/null; fi
  cmake --build "$X11" -j "$(nproc)" --target quorvel quorvel-test-window bench_x11_programs >/dev/null
  exec scripts/with-openbox.sh "$0" "$out" --inside
fi

work=$X11/bench-run
mkdir -p "$work"
if part commands; then
  echo "bench: X11 command cost against the floor (sizes $SIZES, $RUNS runs each)" >&2
  # shellcheck disable=SC2086
  "$X11/bench/command_bench_x11" "$X11/quorvel-test-window" "$RUNS" $SIZES >>"$out" \
    2>"$work/command_bench_x11.log" ||
    printf "CHECK\tpart\tX11 commands\tFAILED\tsee %s\n" "$work/command_bench_x11.log" >>"$out"
fi

# Each program runs from a folder of its own, so quorvel's settings file lands
# there and not in the build tree.
rm -rf "$work/q" "$work/m"
mkdir -p "$work/q" "$work/m"
cp "$X11/quorvel" "$work/q/"
cp "$X11/bench/minimal_qt_tray" "$work/m/"

if part startup; then
  echo "bench: X11 start-up and memory ($STARTS starts each)" >&2
  "$X11/bench/launch_bench_x11" "$STARTS" "$work/q/quorvel=quorvel" "$work/m/minimal_qt_tray=MinimalQtTray" \
    >>"$out" 2>"$work/launch_bench_x11.log" ||
    printf "CHECK\tpart\tX11 start-up\tFAILED\tsee %s\n" "$work/launch_bench_x11.log" >>"$out"
fi

part residency || exit 0
echo "bench: X11 residency (${RESIDENT} s in the tray)" >&2
# CPU time of a process in nanoseconds: every thread's time on a CPU.
cpu_ns() { { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{s += $1} END {printf "%.0f", s}'; }
# Side by side for the same minute: quorvel; the minimal tray program; the
# minimal one with a 500 ms timer whose ticks do nothing; and the minimal one
# whose ticks make the three reads of a hot-corner tick (the floor of any
# hot-corner watcher).
(cd "$work/q" && exec ./quorvel) & qpid=$!
(cd "$work/m" && exec ./minimal_qt_tray) & mpid=$!
(cd "$work/m" && exec ./minimal_qt_tray timer) & rpid=$!
(cd "$work/m" && exec ./minimal_qt_tray tick) & tpid=$!
"$X11/bench/launch_bench_x11" --wait-icons 4 || echo "bench: the icons did not all appear" >&2
sleep 3
# The X server serves them all: its CPU time is the display's share. It is
# the display script's child, as this script is.
xpid=$(pgrep -x -P "$PPID" Xvfb || true)
declare -A c0 c1
for p in $qpid $mpid $rpid $tpid $xpid; do c0[$p]=$(cpu_ns "$p"); done
sleep "$RESIDENT"
for p in $qpid $mpid $rpid $tpid $xpid; do c1[$p]=$(cpu_ns "$p"); done
for p in $qpid $mpid $rpid $tpid; do
  kill -0 "$p" 2>/dev/null || printf "CHECK\tpart\tX11 residency\tFAILED\tprocess %s ended early\n" "$p" >>"$out"
done
used() { [ -n "$1" ] && echo $((c1[$1] - c0[$1])) || echo 0; }
kill -TERM $qpid $mpid $rpid $tpid 2>/dev/null || true
wait $qpid $mpid $rpid $tpid 2>/dev/null || true
awk -v q="$(used $qpid)" -v m="$(used $mpid)" -v r="$(used $rpid)" -v k="$(used $tpid)" -v x="$(used "$xpid")" \
    -v t="$RESIDENT" 'BEGIN {
  printf "RESULT\tx11-residency\tCPU time in the tray (X11)\t%d s\t%.1f\t%.1f\tms\t1.1\n", t, q / 1e6, k / 1e6
  printf "RESULT\tx11-residency\t  against the minimal with an idle timer\t%d s\t%.1f\t%.1f\tms\t-\n", t, q / 1e6, r / 1e6
  printf "RESULT\tx11-residency\t  against the minimal alone\t%d s\t%.1f\t%.1f\tms\t-\n", t, q / 1e6, m / 1e6
  printf "RESULT\tx11-residency\tX server CPU meanwhile (all four)\t%d s\t%.1f\t-\tms\t-\n", t, x / 1e6 }' >>"$out"
