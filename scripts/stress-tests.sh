#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds once, then runs the whole test suite repeatedly under load, to show
# tests that pass alone but fail when the machine is busy.
#
#   scripts/stress-tests.sh [--sanitize S] [RUNS] [PINNED_RUNS]
#   scripts/stress-tests.sh [--sanitize S] --busy [RUNS]
#   scripts/stress-tests.sh [--sanitize S] --build-load [RUNS] [TEST_REGEX]
#   scripts/stress-tests.sh --help
#
# --sanitize address|thread: the suite of that sanitizer's build (preset
# asan or tsan, ./build-asan or ./build-tsan, built first as scripts/test.sh
# --sanitize builds it), run with the options scripts/test.sh gives it, under
# the same runs and the same load as the plain suite.
#
# RUNS (default 10) runs with `ctest -j` at twice the number of cores;
# PINNED_RUNS (default 3) runs with the whole suite pinned to the cores of
# KEL_STRESS_CORES (a taskset list, default "0,1"; "0" pins it to one core)
# at four tests at a time.
#
# --busy: RUNS (default 5) runs of the whole suite (`ctest -j` at the number
# of cores, as scripts/test.sh runs it) while busy processes at the tests'
# own priority occupy every core several times over: KEL_STRESS_BUSY_PER_CORE
# (default 5) endless loops per core, started before the first run and ended
# after the last. Each run prints its time and the load average.
#
# --build-load: RUNS (default 5) runs (`ctest -j` at the number of cores; of
# the tests matching TEST_REGEX alone when given, for example
# playback_interaction_test) while the machine is loaded as a build machine
# is: CPU, memory and disk together. A parallel build of the project itself
# from a copy of the source tree in a scratch folder, over and over without
# the compiler cache (KEL_STRESS_BUILD_JOBS compilers, default one per core;
# each takes hundreds of MiB), KEL_STRESS_BUSY_PER_CORE (default 2) busy loops
# per core, and a writer that writes and flushes a 256 MiB file to the
# scratch folder's disk and reads it back, round after round. They start
# before the first run, the first build gets a head start of
# KEL_STRESS_WARMUP seconds (default 60), and all end after the last run,
# the scratch folder (below TMPDIR) with them. Each run prints its time,
# its load average and how many builds ended so far.
#
# Every failure is printed with its run, and each failing test's own output
# is written to a log of its own (named with its path); the exit status is 1
# when any run failed.
set -uo pipefail
cd "$(dirname "$0")/.."
# The comment above, up to the first line that is not one.
usage() { awk 'NR > 2 && !/^#/ { exit } NR > 2 { sub(/^# ?/, ""); print }' "$0"; }
BUSY=0
BUILD_LOAD=0
FILTER=()
SANITIZE=""
case "${1:-}" in
    --sanitize) SANITIZE=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --sanitize=*) SANITIZE=${1#--sanitize=}; shift ;;
esac
case "${1:-}" in
    -h|--help) usage; exit 0 ;;
    --busy) BUSY=1; shift ;;
    --build-load)
        BUILD_LOAD=1; shift
        if [ $# -ge 2 ]; then FILTER=(-R "$2"); set -- "$1"; fi
        ;;
esac
for n in "$@"; do
    case "$n" in
        ''|*[!0-9]*) echo "stress-tests.sh: not a number of runs: $n" >&2; usage >&2; exit 2 ;;
    esac
done
RUNS=${1:-$([ "$BUSY" -eq 1 ] || [ "$BUILD_LOAD" -eq 1 ] && echo 5 || echo 10)}
PINNED=${2:-3}
./scripts/install-deps.sh
PRESET=default
if [ -n "$SANITIZE" ]; then
    . scripts/sanitizers/env.sh
    kel_sanitizer_env "$SANITIZE" || exit 2
fi
BUILD_DIR=${KEL_BUILD_DIR:-$([ "$PRESET" = default ] && echo build || echo "build-$PRESET")}
KEL_PRESET=$PRESET KEL_BUILD_DIR=$BUILD_DIR ./scripts/build.sh || exit 1
SOURCE=$PWD
cd "$BUILD_DIR" || exit 1
CORES=$(nproc)
LOGS=$(mktemp -d "${TMPDIR:-/tmp}/kel-stress.XXXXXX")
failed=0

# The output of each failed test of the last ctest run (from ctest's own
# log of it) into $LOGS/<run>.<test>.log, with the path printed.
failed_test_logs() {
    local name=$1 test
    local last=Testing/Temporary/LastTest.log
    [ -f Testing/Temporary/LastTestsFailed.log ] || return 0
    while IFS=: read -r _ test; do
        [ -n "$test" ] || continue
        local out="$LOGS/$name.$test.log"
        awk -v t="$test" '
            $0 ~ "^[0-9]+/[0-9]+ Testing: " t "$" { on = 1 }
            on { print }
            on && $0 ~ "^\"" t "\" end time" { on = 0 }' "$last" >"$out"
        echo "  $test: log $out"
        grep -E '^\[  FAILED  \]|Failure|rror|WARNING: ThreadSanitizer|ERROR: AddressSanitizer' "$out" | head -n 12 |
            sed 's/^/    /'
    done <Testing/Temporary/LastTestsFailed.log
}

run() {
    local name=$1; shift
    local log="$LOGS/$name.log"
    local start=$SECONDS
    rm -f Testing/Temporary/LastTestsFailed.log
    if "$@" ctest --no-tests=error --output-on-failure --timeout 900 -j "$JOBS" ${FILTER[@]+"${FILTER[@]}"} \
        >"$log" 2>&1; then
        echo "$name: passed ($((SECONDS - start)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)$(extra_note))"
    else
        failed=1
        echo "$name: FAILED ($((SECONDS - start)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)$(extra_note)), log $log"
        sed -n '/The following tests FAILED/,$p' "$log"
        failed_test_logs "$name"
    fi
}

extra_note() { :; }

if [ "$BUILD_LOAD" -eq 1 ]; then
    PER_CORE=${KEL_STRESS_BUSY_PER_CORE:-2}
    BUILD_JOBS=${KEL_STRESS_BUILD_JOBS:-$CORES}
    WARMUP=${KEL_STRESS_WARMUP:-60}
    SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/kel-stress-load.XXXXXX")
    LOAD_PIDS=()
    stop_load() {
        # Each loader is the leader of a process group of its own: the
        # compilers and writers below it go with it.
        local pid
        for pid in ${LOAD_PIDS[@]+"${LOAD_PIDS[@]}"}; do kill -TERM -- "-$pid" 2>/dev/null; done
        wait ${LOAD_PIDS[@]+"${LOAD_PIDS[@]}"} 2>/dev/null
        LOAD_PIDS=()
        rm -rf "$SCRATCH"
    }
    trap stop_load EXIT
    trap 'exit 130' INT TERM
    set -m   # loaders in process groups of their own
    # The project's own build, from a copy of its sources, again and again.
    (
        mkdir -p "$SCRATCH/src" && cd "$SOURCE" && git ls-files -z | xargs -0 cp --parents -t "$SCRATCH/src" &&
            cd "$SCRATCH/src" || exit 1
        export CCACHE_DISABLE=1
        n=0
        while :; do
            rm -rf "$SCRATCH/build"
            cmake -S . -B "$SCRATCH/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null 2>&1 || exit 1
            cmake --build "$SCRATCH/build" -j "$BUILD_JOBS" >"$SCRATCH/build.log" 2>&1
            n=$((n + 1))
            echo "$n" >"$SCRATCH/builds"
        done
    ) &
    LOAD_PIDS+=($!)
    for _ in $(seq 1 $((CORES * PER_CORE))); do
        bash -c 'while :; do :; done' &
        LOAD_PIDS+=($!)
    done
    # The disk: a file written and flushed, read back, removed.
    (
        while :; do
            dd if=/dev/zero of="$SCRATCH/disk.bin" bs=1M count=256 conv=fsync status=none
            cat "$SCRATCH/disk.bin" >/dev/null
            rm -f "$SCRATCH/disk.bin"
        done
    ) &
    LOAD_PIDS+=($!)
    set +m
    extra_note() { echo ", builds done $(cat "$SCRATCH/builds" 2>/dev/null || echo 0)"; }
    echo "the suite of $BUILD_DIR under a build of the project ($BUILD_JOBS jobs), $((CORES * PER_CORE)) busy processes and a disk writer" \
        "on $CORES cores; warming up ${WARMUP} s"
    sleep "$WARMUP"
    echo "load average $(cut -d' ' -f1-3 /proc/loadavg); $(free -m | awk '/^Mem:/ { print $3 " MiB of " $2 " MiB used" }')"
    JOBS=$CORES
    for i in $(seq 1 "$RUNS"); do run "load$i" env; done
    stop_load
    [ "$failed" -eq 0 ] && echo "all runs passed" || echo "some runs failed (logs in $LOGS)"
    exit "$failed"
fi

if [ "$BUSY" -eq 1 ]; then
    PER_CORE=${KEL_STRESS_BUSY_PER_CORE:-5}
    BUSY_PIDS=()
    stop_busy() {
        [ "${#BUSY_PIDS[@]}" -gt 0 ] && kill "${BUSY_PIDS[@]}" 2>/dev/null
        wait "${BUSY_PIDS[@]}" 2>/dev/null
        BUSY_PIDS=()
    }
    trap stop_busy EXIT
    trap 'exit 130' INT TERM
    for _ in $(seq 1 $((CORES * PER_CORE))); do
        bash -c 'while :; do :; done' &
        BUSY_PIDS+=($!)
    done
    echo "$((CORES * PER_CORE)) busy processes on $CORES cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
    JOBS=$CORES
    for i in $(seq 1 "$RUNS"); do run "busy$i" env; done
    stop_busy
    [ "$failed" -eq 0 ] && echo "all runs passed" || echo "some runs failed (logs in $LOGS)"
    exit "$failed"
fi

JOBS=$((CORES * 2))
for i in $(seq 1 "$RUNS"); do run "run$i" env; done
PIN=${KEL_STRESS_CORES:-0,1}
if command -v taskset >/dev/null 2>&1 && taskset -c "$PIN" true 2>/dev/null; then
    JOBS=4
    for i in $(seq 1 "$PINNED"); do run "pinned$i" taskset -c "$PIN"; done
else
    echo "taskset missing or cores $PIN not available: the pinned runs were skipped"
fi
[ "$failed" -eq 0 ] && echo "all runs passed" || echo "some runs failed (logs in $LOGS)"
exit "$failed"
