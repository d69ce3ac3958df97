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
#   residency     CPU time of quorvel resting in the tray, from /proc, against
#                 the minimal Qt tray program making the same reads every
#                 500 ms (its floor), each alone, in turns; and the minimal
#                 program with an idle timer and with nothing
#   scripts/bench_x11.sh <results file>
# Environment: BENCH_X11_DIR (default build/linux-x11), and bench.sh's
# BENCH_RUNS, BENCH_SIZES, BENCH_STARTS, BENCH_RESIDENT_SECONDS, BENCH_PARTS;
# BENCH_RESIDENT_PAIRS (default 4): the residency's turns.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
X11=${BENCH_X11_DIR:-build/linux-x11}
# The commands' time is the window manager's (every move waits until openbox
# has applied it), and a single run of it wanders by a fifth either way: 21
# pairs make the median steady where 7 do not (with 15, a row still moved by
# about 3 % from one run to the next).
RUNS=${BENCH_RUNS:-21}
SIZES=${BENCH_SIZES:-10 50 100}
STARTS=${BENCH_STARTS:-7}
RESIDENT=${BENCH_RESIDENT_SECONDS:-120}
# quorvel and the floor rest in turns, RESIDENT / RESIDENT_PAIRS seconds each.
RESIDENT_PAIRS=${BENCH_RESIDENT_PAIRS:-4}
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
echo "bench: X11 residency (${RESIDENT} s in the tray for each program, in $RESIDENT_PAIRS alternating pairs)" >&2
# CPU time of a process in nanoseconds: every thread's time on a CPU.
cpu_ns() { { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{s += $1} END {printf "%.0f", s}'; }
# The X server serves every program: its CPU time is the display's share. It
# is the display script's child, as this script is.
xpid=$(pgrep -x -P "$PPID" Xvfb || true)
# One program alone in the tray: started, settled, then its CPU time (and the
# X server's) over the window. Alone, because programs that rest side by side
# tick on 500 ms timers whose phases stay locked for the whole run: one run
# lets them meet at the X server on every tick, the next keeps them apart, and
# their ratio moved from 0.90 to 1.18 from one run to the next.
rest() {  # rest <folder> <program> [argument]: prints "program-ns xserver-ns"
  local pid x0 p0 p1 x1
  (cd "$1" && exec "./$2" ${3:+"$3"}) & pid=$!
  "$X11/bench/launch_bench_x11" --wait-icons 1 || echo "bench: the icon of $2 did not appear" >&2
  sleep 3
  p0=$(cpu_ns "$pid") x0=$(cpu_ns "$xpid")
  sleep "$window"
  p1=$(cpu_ns "$pid") x1=$(cpu_ns "$xpid")
  kill -0 "$pid" 2>/dev/null ||
    printf "CHECK\tpart\tX11 residency\tFAILED\t%s %s ended early\n" "$2" "${3:-}" >>"$out"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Its icon gone, so the next program's is the only one.
  "$X11/bench/launch_bench_x11" --no-icons >/dev/null 2>&1 || sleep 1
  echo "$((p1 - p0)) $((${x1:-0} - ${x0:-0}))"
}
window=$((RESIDENT / RESIDENT_PAIRS))
q=0 k=0 x=0 ratios=""
for _ in $(seq "$RESIDENT_PAIRS"); do
  read -r qn xn < <(rest "$work/q" quorvel)
  read -r kn _ < <(rest "$work/m" minimal_qt_tray tick)
  q=$((q + qn)) k=$((k + kn)) x=$((x + xn))
  ratios="$ratios $(awk -v a="$qn" -v b="$kn" 'BEGIN { printf "%.4f", (b > 0) ? a / b : 1 }')"
done
read -r r _ < <(rest "$work/m" minimal_qt_tray timer)
read -r m _ < <(rest "$work/m" minimal_qt_tray)
echo "bench: X11 residency, quorvel/floor per pair of ${window} s:$ratios" >"$work/residency_x11.log"
median=$(printf "%s\n" $ratios | sort -g |
  awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
# The totals over all pairs; the idle-timer and bare rows rested one window
# each, so they are scaled to the same length.
awk -v q="$q" -v m="$m" -v r="$r" -v k="$k" -v x="$x" -v n="$RESIDENT_PAIRS" -v t="$RESIDENT" -v median="$median" 'BEGIN {
  printf "RESULT\tx11-residency\tCPU time in the tray (X11)\t%d s\t%.1f\t%.1f\tms\t1.1\t%s\n", t, q / 1e6, k / 1e6, median
  printf "RESULT\tx11-residency\t  against the minimal with an idle timer\t%d s\t%.1f\t%.1f\tms\t-\n", t, q / 1e6, n * r / 1e6
  printf "RESULT\tx11-residency\t  against the minimal alone\t%d s\t%.1f\t%.1f\tms\t-\n", t, q / 1e6, n * m / 1e6
  printf "RESULT\tx11-residency\tX server CPU while quorvel rests\t%d s\t%.1f\t-\tms\t-\n", t, x / 1e6 }' >>"$out"
