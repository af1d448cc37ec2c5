#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs the performance benchmarks listed in
# scripts/bench-performance.list (one per line: an executable under the build
# folder and its arguments). Each benchmark prints its figures beside the
# reference it measured in the same run and the aim.
#
#   ./scripts/bench.sh            every benchmark of the list
#   ./scripts/bench.sh grid       only the lines that mention "grid"
#
# The figures are CPU times and wall-clock times of the whole machine. Each
# benchmark runs the program and its peer alone, one after the other, in
# turns (every other run the peer first), and its headline is the ratio of
# each run to the peer's run of the same turn: "median [min..max] (run by
# run: ...; load ...)", with the machine's load at each run's start beside
# it. A busy machine moves both sides of a turn alike; the lines with
# --load 4x measure the same under four busy processes a core.
#
# Pinning. A benchmark runs the program and its peer (ffmpeg, cp, ...) as
# its children, one after the other, and children keep the cores of their
# parent: pin the benchmark and both sides run on the same cores.
#   KEL_BENCH_CPUS=0-3 ./scripts/bench.sh grid     each benchmark under
#                                                   taskset -c 0-3
#   taskset -c 0-3 build/bench/grid_bench 30 1 3    one benchmark by hand
# On a shared machine pin to cores the others use least and compare only the
# ratios to the peer of the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KEL_BUILD_DIR:-build}
./scripts/build.sh
LIST=scripts/bench-performance.list
status=0
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in ''|'#'*) continue ;; esac
  if [ $# -gt 0 ]; then
    match=0
    for want in "$@"; do case "$line" in *"$want"*) match=1 ;; esac; done
    [ $match -eq 1 ] || continue
  fi
  read -r -a argv <<<"$line"
  exe="$BUILD_DIR/${argv[0]}"
  echo "==== ${line}"
  if [ ! -x "$exe" ]; then
    echo "not built: $exe"
    status=1
    continue
  fi
  pin=()
  if [ -n "${KEL_BENCH_CPUS:-}" ]; then
    pin=(taskset -c "$KEL_BENCH_CPUS")
    echo "pinned to cores $KEL_BENCH_CPUS"
  fi
  "${pin[@]}" "$exe" "${argv[@]:1}" || { echo "failed (exit $?): $line"; status=1; }
done < "$LIST"
exit $status
