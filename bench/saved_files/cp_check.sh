#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A check of saved_files_bench from outside it: `cp` of the bench's medium
# and the program's raw save of the same recordings, one after the other,
# each after `sync` and the whole page cache dropped (cold), then each after
# the recordings were read into the cache (warm). cp is timed here (with
# its `sync`), the save by the bench's own clock of that run (with its
# `sync -f`; the bench drops the medium from the cache itself too, or reads
# it in, as it does for every tool). Prints each run, the ratio of each pair and the load.
# Needs root (drop_caches) and the medium the bench wrote (run the bench
# once first).
#
#   bench/saved_files/cp_check.sh [build folder] [rounds]    (build, 3)
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-3}
MEDIUM="$BUILD/bench-media/saves-1080p"
[ -f "$MEDIUM/ready" ] || { echo "no medium in $MEDIUM: run $BUILD/bench/saved_files_bench first" >&2; exit 1; }
mapfile -t FILES < <(find "$MEDIUM" -type f -name 'c*_*.qrv' | sort)
[ ${#FILES[@]} -gt 0 ] || { echo "no recordings in $MEDIUM" >&2; exit 1; }
BYTES=$(du -cb "${FILES[@]}" | tail -1 | cut -f1)
OUT=$(mktemp -d "${TMPDIR:-/tmp}/kel_cp_check.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
cold() { sync; echo 3 >/proc/sys/vm/drop_caches; }
warm() { cat "${FILES[@]}" >/dev/null; }

cp_seconds() {
    rm -rf "$OUT/cp"; mkdir -p "$OUT/cp"; sync
    local t0 t1
    t0=$(date +%s.%N)
    cp "${FILES[@]}" "$OUT/cp/"
    sync -f "$OUT/cp"
    t1=$(date +%s.%N)
    rm -rf "$OUT/cp"
    echo "$t1 - $t0" | bc -l
}

# The raw save's seconds of one run (cold or warm) of the bench.
save_seconds() {
    local which=$1
    { KEL_BENCH_SAVE_TOOLS=raw KEL_BENCH_SAVE_CACHE=$which "$BUILD/bench/saved_files_bench" 1 2>/dev/null || true; } |
        awk -v w="$which" '$1 == "#" && $2 == "round" && $4 == w { for (i = 1; i <= NF; ++i) if ($i == "s,") { print $(i - 1); exit } }'
}

echo "$(nproc) cores; ${#FILES[@]} recordings, $BYTES bytes; cp and the raw save alternate, each after sync and drop_caches (cold) or a read of the recordings (warm)"
for mode in cold warm; do
    ratios=()
    for ((i = 1; i <= ROUNDS; ++i)); do
        l=$(load)
        if ((i % 2)); then
            $mode; c=$(cp_seconds)
            $mode; s=$(save_seconds "$mode")
        else
            $mode; s=$(save_seconds "$mode")
            $mode; c=$(cp_seconds)
        fi
        r=$(echo "$c / $s" | bc -l)
        ratios+=("$r")
        printf '%s round %d: cp %.2f s (%.0f MB/s), raw save %.2f s (%.0f MB/s), ratio %.2fx, load %s\n' \
            "$mode" "$i" "$c" "$(echo "$BYTES / $c / 1000000" | bc -l)" "$s" "$(echo "$BYTES / $s / 1000000" | bc -l)" "$r" "$l"
    done
    printf '%s: raw save / cp speed, run by run: %s; median %s\n' "$mode" "$(printf '%.2f ' "${ratios[@]}")" \
        "$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
done
