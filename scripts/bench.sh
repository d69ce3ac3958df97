#!/usr/bin/env bash
# Builds and runs Quorvel's benchmarks and prints one table (make bench).
#
#   command cost  tile, cascade, minimize all, restore all on 10/50/100
#                 windows of another process, program against the floor
#                 (bench/command_bench.cpp, bench/floor.cpp), under Wine
#   residency     CPU time of Quorvel.exe resting in the tray, from /proc,
#                 against the minimal tray program and against that program
#                 doing a hot-corner tick's three platform reads; one tick
#                 under Wine against those three calls
#   own code      the tick and the commands natively, on a desktop that
#                 answers from constants (bench/native_bench.cpp, Google
#                 Benchmark when installed)
#   start-up      time to the icon in the tray, working set after start, file
#                 size; each against bench/minimal_tray.cpp
#   Linux (x11)   the native quorvel on Xvfb with openbox: the commands, start-up,
#                 memory and residency, against the same X requests made flat
#                 and a minimal Qt tray program (scripts/bench_x11.sh)
#
# Windows programs run as the 64-bit build under 64-bit Wine on a private
# Xvfb display (scripts/with-display.sh). Where 32-bit Wine runs
# (scripts/win32-ready.sh), the shipped 32-bit build's start-up and memory are
# measured beside them, marked as emulated when qemu runs it: no target
# applies to an emulated figure.
#
# Environment (all optional):
#   BENCH_WIN64_DIR  64-bit build tree         (default build/windows64)
#   BENCH_WIN32_DIR  32-bit build tree         (default build/windows)
#   BENCH_NATIVE_DIR native Release build tree (default build/bench-native)
#   BENCH_RUNS       timed runs per command and side (default 7; 21 for the X11 commands)
#   BENCH_SIZES      window counts             (default "10 50 100")
#   BENCH_STARTS     timed starts per program  (default 7)
#   BENCH_RESIDENT_SECONDS  residency window   (default 60; 120 for X11)
#   BENCH_PARTS      which parts run (default "tick commands startup residency size x11";
#                    x11 runs commands, startup and residency of the Linux edition too,
#                    or all three when it stands alone: BENCH_PARTS=x11 is the Linux part only)
#   WINEPREFIX       (default build/wineprefix-bench, apart from the tests')
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

WIN64=${BENCH_WIN64_DIR:-build/windows64}
WIN32=${BENCH_WIN32_DIR:-build/windows}
NATIVE=${BENCH_NATIVE_DIR:-build/bench-native}
RUNS=${BENCH_RUNS:-7}
SIZES=${BENCH_SIZES:-10 50 100}
STARTS=${BENCH_STARTS:-7}
RESIDENT=${BENCH_RESIDENT_SECONDS:-60}
PARTS=" ${BENCH_PARTS:-tick commands startup residency size x11} "
part() { [[ "$PARTS" == *" $1 "* ]]; }
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix-bench}
WINE=/usr/lib/wine/wine64
JOBS=$(nproc)

# ---------------------------------------------------------------------------
# Inside the display session: the Wine measurements. Writes RESULT/CHECK lines
# to the file named by $2.
if [ "${1:-}" = "--inside" ]; then
  out=$2
  work=$WIN64/bench-run
  winpath() { echo "Z:$(readlink -f "$1" | tr / '\\')"; }

  if part commands; then
    echo "bench: command cost against the floor (sizes $SIZES, $RUNS runs each)" >&2
    # shellcheck disable=SC2086
    $WINE "$WIN64/bench/command_bench.exe" "$(winpath "$WIN64/bench/window_owner.exe")" "$RUNS" $SIZES \
      >>"$out" 2>"$work/command_bench.log" ||
      printf "CHECK\tpart\tcommands\tFAILED\tsee %s\n" "$work/command_bench.log" >>"$out"
  fi

  # Each program runs from a folder of its own, so Quorvel's settings file
  # lands there and not in the build tree.
  rm -rf "$work/q" "$work/m"
  mkdir -p "$work/q" "$work/m"
  cp "$WIN64/Quorvel.exe" "$work/q/"
  cp "$WIN64/bench/minimal_tray.exe" "$work/m/"

  if part startup; then
    echo "bench: start-up and memory ($STARTS starts each)" >&2
    $WINE "$WIN64/bench/launch_bench.exe" "$STARTS" "$(winpath "$work/q/Quorvel.exe")=Quorvel" \
      "$(winpath "$work/m/minimal_tray.exe")=MinimalTray" 2>"$work/launch_bench.log" |
      awk -F'\t' -v OFS='\t' '$1 == "RESULT" { $4 = "64-bit" } { print }' >>"$out" ||
      printf "CHECK\tpart\tstartup\tFAILED\tsee %s\n" "$work/launch_bench.log" >>"$out"
    if "$here/scripts/win32-ready.sh"; then
      how=$("$here/scripts/win32-ready.sh" --how)
      case $how in emulated*) label="32-bit emulated" ;; *) label="32-bit" ;; esac
      echo "bench: start-up and memory of the 32-bit build ($how, $STARTS starts each)" >&2
      rm -rf "$work/q32" "$work/m32"
      mkdir -p "$work/q32" "$work/m32"
      cp "$WIN32/Quorvel.exe" "$work/q32/"
      cp "$WIN32/bench/minimal_tray.exe" "$work/m32/"
      # The same 64-bit measuring program; only the two programs are 32-bit.
      # Their rows carry no target: emulation, not the program, sets the pace.
      $WINE "$WIN64/bench/launch_bench.exe" "$STARTS" "$(winpath "$work/q32/Quorvel.exe")=Quorvel" \
        "$(winpath "$work/m32/minimal_tray.exe")=MinimalTray" 2>"$work/launch_bench32.log" |
        awk -F'\t' -v OFS='\t' -v label="$label" '$1 == "RESULT" { $4 = label; $8 = "-" } { print }' >>"$out" ||
        printf "CHECK\tpart\tstartup (32-bit)\tFAILED\tsee %s\n" "$work/launch_bench32.log" >>"$out"
    fi
  fi

  part residency || exit 0
  echo "bench: residency (${RESIDENT} s in the tray)" >&2
  # CPU time of a process in nanoseconds: every thread's time on a CPU.
  cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
  server_pid() {
    for p in $(pgrep -x wineserver64 || true) $(pgrep -x wineserver || true); do
      if grep -qxzF "WINEPREFIX=$WINEPREFIX" "/proc/$p/environ" 2>/dev/null; then echo "$p"; return; fi
    done
  }
  # Side by side for the same minute: Quorvel; the minimal tray program; the
  # minimal one with a 500 ms timer whose ticks do nothing; and the minimal
  # one whose ticks make the three platform reads of a hot-corner tick (the
  # floor of any hot-corner watcher).
  (cd "$work/q" && exec $WINE ./Quorvel.exe) & qpid=$!
  (cd "$work/m" && exec $WINE ./minimal_tray.exe) & mpid=$!
  (cd "$work/m" && exec $WINE ./minimal_tray.exe timer) & rpid=$!
  (cd "$work/m" && exec $WINE ./minimal_tray.exe tick) & tpid=$!
  $WINE "$WIN64/bench/launch_bench.exe" --wait-icons 4 || echo "bench: the icons did not all appear" >&2
  sleep 3
  spid=$(server_pid)
  [ -n "$spid" ] || echo "bench: no wineserver found for $WINEPREFIX" >&2
  declare -A c0 c1
  for p in $qpid $mpid $rpid $tpid $spid; do c0[$p]=$(cpu_ns "$p"); done
  sleep "$RESIDENT"
  for p in $qpid $mpid $rpid $tpid $spid; do c1[$p]=$(cpu_ns "$p"); done
  used() { [ -n "$1" ] && echo $((c1[$1] - c0[$1])) || echo 0; }
  for title in Quorvel MinimalTray MinimalTrayTimer MinimalTrayTick; do
    $WINE "$WIN64/bench/launch_bench.exe" --close $title >/dev/null 2>&1 || true
  done
  for _ in $(seq 1 100); do
    kill -0 $qpid $mpid $rpid $tpid 2>/dev/null || break
    sleep 0.1
  done
  kill $qpid $mpid $rpid $tpid 2>/dev/null || true
  awk -v q="$(used $qpid)" -v m="$(used $mpid)" -v r="$(used $rpid)" -v k="$(used $tpid)" -v s="$(used "$spid")" \
      -v t="$RESIDENT" 'BEGIN {
    printf "RESULT\tresidency\tCPU time in the tray\t%d s\t%.1f\t%.1f\tms\t<50\n", t, q / 1e6, m / 1e6
    printf "RESULT\tresidency\t  against the minimal with an idle timer\t%d s\t%.1f\t%.1f\tms\t-\n", t, q / 1e6, r / 1e6
    printf "RESULT\tresidency\t  against the minimal with the tick calls\t%d s\t%.1f\t%.1f\tms\t-\n", t, q / 1e6, k / 1e6
    printf "RESULT\tresidency\twineserver CPU meanwhile (all four)\t%d s\t%.1f\t-\tms\t-\n", t, s / 1e6 }' >>"$out"
  exit 0
fi

# ---------------------------------------------------------------------------
# Build what the benchmarks need: the Makefile has built both trees already;
# the benchmark programs are outside the default build.
echo "bench: building the benchmark programs" >&2
# Configured afresh each time (quick): a tree configured before the benchmark
# programs existed would not know their targets.
configure() {  # preset, tree, extra arguments
  if [ -f "$2/CMakeCache.txt" ]; then cmake -S . -B "$2" >/dev/null; else cmake --preset "$1" -B "$2" "${@:3}" >/dev/null; fi
}
# Only what the chosen parts need (BENCH_PARTS=x11 builds no Windows tree).
if part commands || part startup || part residency || part size; then
  configure windows64 "$WIN64"
  cmake --build "$WIN64" -j "$JOBS" --target Quorvel bench_programs >/dev/null
fi
if part size || part startup; then
  configure windows "$WIN32"
  cmake --build "$WIN32" -j "$JOBS" --target Quorvel minimal_tray >/dev/null
fi
# The program's own code is measured in an optimized native build, not the
# Debug tree.
if part tick; then
  configure linux "$NATIVE" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$NATIVE" -j "$JOBS" --target native_bench >/dev/null
fi

mkdir -p "$WIN64/bench-run"
results=$WIN64/bench-run/results.tsv
: >"$results"
started=$(date +%s)

if part tick; then
  echo "bench: the program's own code (native)" >&2
  "$NATIVE/bench/native_bench" --benchmark_format=csv --benchmark_min_time=0.2 2>/dev/null |
    awk -F, 'NR > 1 && $1 != "" {
      gsub(/"/, "", $1)
      case = ($1 ~ /^hot-corner/) ? "-" : "100 windows"
      printf "RESULT\tnative\t%s\t%s\t%.2f\t-\t%s\t-\n", $1, case, $4, $5 }' >>"$results"
fi

if part commands || part startup || part residency; then
  scripts/with-display.sh "$0" --inside "$here/$results" ||
    printf "CHECK\tpart\tWine session\tFAILED\texit code %s\n" "$?" >>"$results"
fi

if part x11; then
  BENCH_PARTS="$PARTS" scripts/bench_x11.sh "$results" ||
    printf "CHECK\tpart\tLinux edition\tFAILED\texit code %s\n" "$?" >>"$results"
fi

if part size; then
  size_kib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.0f", b / 1024 }'; }
  # Release builds are linked without a symbol table (-s), both programs alike.
  for arch in 32 64; do
    if [ $arch = 32 ]; then tree=$WIN32; else tree=$WIN64; fi
    printf "RESULT\tsize\tQuorvel.exe file size\t%s-bit\t%s\t%s\tKiB\t-\n" $arch \
      "$(size_kib "$tree/Quorvel.exe")" "$(size_kib "$tree/bench/minimal_tray.exe")" >>"$results"
  done
fi

# ---------------------------------------------------------------------------
# The table. Ratios: program against its floor (commands, ticks) or against
# the minimal tray program (start-up, memory, size, residency).
{
  echo
  printf "Quorvel benchmarks: %s, %s CPUs, %s, 64-bit build under %s (Xvfb)\n" \
    "$(date -u +%Y-%m-%d)" "$(nproc)" "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')" \
    "$($WINE --version)"
  if ! part startup && ! part size; then :
  elif scripts/win32-ready.sh; then
    echo "32-bit build: start-up and memory only, $(scripts/win32-ready.sh --how) (no target: emulated figures are no measure of the program)"
  else
    echo "32-bit build: file size only (32-bit Wine cannot start here)"
  fi
  awk -F'\t' '
    function fmt(v, unit) {
      if (v == "-") return "-"
      if (unit == "us") return v >= 1000 ? sprintf("%.1f ms", v / 1000) : sprintf("%.1f us", v)
      if (unit == "ns") return v >= 1000 ? sprintf("%.2f us", v / 1000) : sprintf("%.1f ns", v)
      if (unit == "KiB") return v >= 1024 ? sprintf("%.1f MiB", v / 1024) : sprintf("%d KiB", v)
      return sprintf("%s %s", v, unit)
    }
    function row(a, b, c, d, e, f, g) {
      printf "| %-44s | %-15s | %11s | %13s | %6s | %-9s | %-6s |\n", a, b, c, d, e, f, g
    }
    BEGIN {
      line = "+" sprintf("%46s", "") "+" sprintf("%17s", "") "+" sprintf("%13s", "") "+" sprintf("%15s", "") \
             "+" sprintf("%8s", "") "+" sprintf("%11s", "") "+" sprintf("%8s", "") "+"
      gsub(/ /, "-", line)
      print line
      row("measure", "case", "Quorvel", "floor/minimal", "ratio", "target", "result")
      print line
    }
    { sub(/\r$/, "") }
    $1 == "CHECK" && $4 != "ok" { bad[++nbad] = $2 " " $3 ": " $5 }
    $1 == "RESULT" {
      ratio = "-"
      if ($9 != "") ratio = sprintf("%.3f", $9)
      else if ($6 != "-" && $6 > 0) ratio = sprintf("%.3f", $5 / $6)
      verdict = "-"
      target = $8
      if (target ~ /^[0-9.]+$/) { verdict = (ratio + 0 <= target + 0) ? "ok" : "MISSED"; target = "<= " target "x" }
      else if (target ~ /^</) { lim = substr(target, 2) + 0; verdict = ($5 + 0 < lim) ? "ok" : "MISSED"; target = "< " lim " " $7 }
      row($3, $4, fmt($5, $7), fmt($6, $7), ratio, target, verdict)
    }
    END {
      print line
      for (i = 1; i <= nbad; i++) print "CHECK FAILED: " bad[i]
    }' "$results"
  echo "(ratios of command costs and ticks: median of the ratios within alternating program/floor pairs;"
  echo " rows marked (X11): the native quorvel on Xvfb with $(openbox --version 2>/dev/null | head -1), Qt $(dpkg-query -W -f='${Version}' libqt6widgets6 2>/dev/null))"
  echo "bench: $(($(date +%s) - started)) s of measuring; raw results in $results, logs beside it"
}
