#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the link graph of the project's targets from a configured build
# folder (cmake --graphviz, options in CMakeGraphVizOptions.cmake) into
# <build>/graph/targets.dot, and fails when targets depend on each other in a
# circle, naming the targets of the circle, or when a target reaches one it
# must not link (UNLINKED below), naming the way; on the built programs it
# checks the same with readelf.
#
#   scripts/check-target-graph.sh [BUILD_DIR]   (default: $KEL_BUILD_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${KEL_BUILD_DIR:-build}}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || { echo "$BUILD_DIR is not a configured build folder" >&2; exit 2; }
mkdir -p "$BUILD_DIR/graph"
DOT=$BUILD_DIR/graph/targets.dot
cmake --graphviz="$DOT" "$BUILD_DIR" >/dev/null
# Links a target must not have, directly or through others ("from>to"): the
# downloader, and with it the batch downloader, neither links the player
# library nor loads it (the stream transform library cuts converted
# recordings). (The disk library, which loads it for its play calls, is
# checked on its file below: the graph draws its build-order arrow to the
# player like a link.)
UNLINKED="Lorrimax>vintrel qmr_downloader>vintrel qmr_downloader>vintrel_loader"
# Peels off, again and again, the targets that depend on no target left,
# then those no target left depends on: what stays lies on a circle.
awk '
  /^ *"node[0-9]+" \[ label = / {
    id = $1; gsub(/"/, "", id)
    name = $0; sub(/^[^=]*= "/, "", name); sub(/".*/, "", name)
    label[id] = name; nodes++
  }
  /^ *"node[0-9]+" -> "node[0-9]+"/ {
    from = $1; to = $3; gsub(/"/, "", from); gsub(/"/, "", to)
    if (!((from, to) in edge)) {
      edge[from, to] = 1; out[from]++; depender[to] = depender[to] " " from
      dependee[from] = dependee[from] " " to; edges++
    }
  }
  END {
    n = 0
    for (id in label) if (!out[id]) queue[++n] = id
    for (i = 1; i <= n; i++) {
      done[queue[i]] = 1
      k = split(depender[queue[i]], ds, " ")
      for (j = 1; j <= k; j++) if (--out[ds[j]] == 0) queue[++n] = ds[j]
    }
    m = 0
    for (id in label) if (!(id in done)) {
      k = split(depender[id], ds, " ")
      for (j = 1; j <= k; j++) if (!(ds[j] in done)) in_[id]++
    }
    for (id in label) if (!(id in done) && !in_[id]) top[++m] = id
    for (i = 1; i <= m; i++) {
      done[top[i]] = 1
      k = split(dependee[top[i]], ds, " ")
      for (j = 1; j <= k; j++) if (!(ds[j] in done) && --in_[ds[j]] == 0) top[++m] = ds[j]
    }
    left = ""
    for (id in label) if (!(id in done)) left = left " " label[id]
    if (left != "") { print "targets in a dependency circle:" left > "/dev/stderr"; exit 1 }
    # The links that must not be, each with the way it takes.
    bad = 0
    k = split(unlinked, pairs, " ")
    for (p = 1; p <= k; p++) {
      split(pairs[p], ends, ">")
      from = ""; to = ""
      for (id in label) { if (label[id] == ends[1]) from = id; if (label[id] == ends[2]) to = id }
      if (from == "" || to == "") { print "no target " (from == "" ? ends[1] : ends[2]) > "/dev/stderr"; bad = 1; continue }
      split("", seen); split("", via); n = 1; queue[1] = from; seen[from] = 1
      for (i = 1; i <= n && !(to in seen); i++) {
        m = split(dependee[queue[i]], ds, " ")
        for (j = 1; j <= m; j++) if (!(ds[j] in seen)) { seen[ds[j]] = 1; via[ds[j]] = queue[i]; queue[++n] = ds[j] }
      }
      if (to in seen) {
        way = label[to]
        for (id = to; id != from; id = via[id]) way = label[via[id]] " -> " way
        print "a link that must not be: " way > "/dev/stderr"; bad = 1
      }
    }
    if (bad) exit 1
    printf "%d targets, %d link arrows, no circle, none of %s (%s)\n", nodes, edges, unlinked, FILENAME
  }' unlinked="$UNLINKED" "$DOT"
# The built files: what the system's loader is asked for when they load.
for f in "$BUILD_DIR/bin/Lorrimax" "$BUILD_DIR"/lib/libPellomir.so.*.*; do
  if [ -f "$f" ] && readelf -d "$f" | grep -q 'NEEDED.*libvintrel'; then
    echo "$f needs the player library:" >&2
    readelf -d "$f" | grep NEEDED >&2
    exit 1
  fi
done
