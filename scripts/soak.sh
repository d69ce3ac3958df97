#!/usr/bin/env bash
# Run `make test` again and again, each time on a new clone of one commit, to
# catch a case that passes only most of the time. A clone shares nothing with
# the working tree or with the previous run (build, Wine prefix, settings), so
# each run starts as CI does, less the package installs.
#
#   scripts/soak.sh [--runs N] [--hogs H] [--commit REV] [--keep-going]
#
# --hogs H starts H busy loops beside each run, to see the suites under load.
# It stops at the first failed run unless --keep-going; the failed run's clone
# and log are kept for reading. Prints one table row per run as it ends.
set -u

runs=10 hogs=0 rev=HEAD keep_going=0
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --hogs) hogs=$2; shift 2 ;;
        --commit) rev=$2; shift 2 ;;
        --keep-going) keep_going=1; shift ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "soak: unknown argument: $1" >&2; exit 2 ;;
    esac
done
case "$runs$hogs" in *[!0-9]*) echo "soak: --runs and --hogs take a number" >&2; exit 2 ;; esac

src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel) || exit 2
commit=$(git -C "$src" rev-parse --verify -q "$rev^{commit}") || { echo "soak: no such commit: $rev" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-soak.XXXXXX")

hog_pids=()
stop_hogs() { [ ${#hog_pids[@]} -gt 0 ] && kill "${hog_pids[@]}" 2>/dev/null; hog_pids=(); }
trap 'stop_hogs; exit 130' INT TERM

echo "soak: ${commit:0:12}, $runs run(s), $hogs hog(s), in $work"
printf '%-4s %-7s %-8s %s\n' run result time log
failed=0
for i in $(seq 1 "$runs"); do
    clone="$work/run$i" log="$work/run$i.log"
    git clone -q --no-local "$src" "$clone" && git -C "$clone" checkout -q "$commit" || exit 2
    for _ in $(seq 1 "$hogs"); do (while :; do :; done) & hog_pids+=($!); done
    start=$(date +%s)
    (cd "$clone" && make test) >"$log" 2>&1
    rc=$?
    secs=$(( $(date +%s) - start ))
    stop_hogs
    result=passed; [ $rc -eq 0 ] || result=FAILED
    printf '%-4s %-7s %-8s %s\n' "$i" "$result" "$((secs / 60))m$((secs % 60))s" "$log"
    if [ $rc -eq 0 ]; then
        rm -rf "$clone"
    else
        grep -E '\[  FAILED  \]|FAILED:|Error [0-9]' "$log" | head -20 | sed 's/^/     /'
        failed=$((failed + 1))
        [ $keep_going -eq 1 ] || break
    fi
done
[ $failed -eq 0 ] && echo "soak: every run passed" || echo "soak: $failed run(s) failed"
[ $failed -eq 0 ]
