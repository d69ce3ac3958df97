#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
#   scripts/fuzz.sh           60 s per target
#   scripts/fuzz.sh --short   10 s per target (part of make test)
#   scripts/fuzz.sh --time N  N s per target
# Environment: QUORVEL_FUZZ_BUILD, the build tree (default build/fuzz).
# A finding stops the run with a non-zero exit; the input that caused it is
# kept in <build tree>/artifacts/ (replay: <target> <file>). The corpus grows
# in <build tree>/corpus/<target>, seeded from tests/fuzz/seeds/<target>.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
while [ $# -gt 0 ]; do
  case "$1" in
    --short) seconds=10 ;;
    --time) shift; seconds=$1 ;;
    *) echo "usage: $0 [--short | --time SECONDS]" >&2; exit 2 ;;
  esac
  shift
done
build=${QUORVEL_FUZZ_BUILD:-$here/build/fuzz}

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target fuzz_targets -j "$(nproc)" >/dev/null

mkdir -p "$build/artifacts"
for target in $(cd "$build" && ls fuzz_* 2>/dev/null); do
  [ -x "$build/$target" ] || continue
  name=${target#fuzz_}
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/tests/fuzz/seeds/$name" ] && seeds=("$here/tests/fuzz/seeds/$name")
  dict=()
  [ -f "$here/tests/fuzz/$name.dict" ] && dict=("-dict=$here/tests/fuzz/$name.dict")
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/$target" "${dict[@]}" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$corpus" "${seeds[@]}" \
       >"$build/$target.log" 2>&1; then
    tail -n 40 "$build/$target.log" >&2
    echo "fuzz: $target found a problem; see $build/artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" | tr '\n' ' ' | sed "s/^/fuzz: $target: /"
  echo
done
echo "fuzz: all targets ran clean"
