#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the seed corpora of the fuzz targets, one folder per target, from
# fresh sample media: used by scripts/fuzz.sh and, in the test build, by
# the tests that run each target over its seeds.
#
#   fuzz/make_seeds.sh MEDIAGEN SEEDS_TOOL WORK
#
# MEDIAGEN: kel-mediagen; SEEDS_TOOL: kel-fuzz-seeds; the media go to
# WORK/media, the corpora to WORK/seeds/<target> (both written anew).
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 MEDIAGEN SEEDS_TOOL WORK" >&2; exit 2; }
MEDIAGEN=$1
SEEDS_TOOL=$2
WORK=$3
rm -rf "$WORK/media" "$WORK/seeds"
GEN_MEDIA=("$MEDIAGEN" --channels 2 --per-day 1 --seconds 4 --repeat-gop)
"${GEN_MEDIA[@]}" --out "$WORK/media/v1" --pic-version 1 --seed 1 >/dev/null
"${GEN_MEDIA[@]}" --out "$WORK/media/v2" --pic-version 2 --seed 2 --key fuzzkey >/dev/null
"${GEN_MEDIA[@]}" --out "$WORK/media/qorauto" --family 1 --seed 3 --fast >/dev/null
# Camera-like recordings at a recorder's bit rate (small pictures, short).
"$MEDIAGEN" --channels 1 --per-day 2 --seconds 2 --realistic --size 352x288 \
  --out "$WORK/media/realistic" --seed 4 >/dev/null
"$SEEDS_TOOL" "$WORK/seeds" "$WORK/media/v1" "$WORK/media/v2" "$WORK/media/qorauto" "$WORK/media/realistic"
