#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A shared library exports its interface and nothing else: the dynamic
# symbols it defines are exactly the functions its header marks with the
# library's export macro (no C++ name, no name of the linker's own).
#
#   library_exports_test.sh <library> <header> <export macro>
set -eu
[ $# -eq 3 ] || { echo "usage: $0 <library> <header> <export macro>" >&2; exit 2; }
library=$1 header=$2 macro=$3
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
sed -n "s/^$macro [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p" "$header" | sort -u >"$t/expected"
nm -D -C --defined-only "$library" | cut -d' ' -f3- | sed 's/@.*//' | sort -u >"$t/exported"
echo "$(basename "$library"): $(wc -l <"$t/exported") exported, $(wc -l <"$t/expected") in the interface"
if [ ! -s "$t/expected" ]; then echo "FAILED: no $macro function found in $header"; exit 1; fi
if ! cmp -s "$t/expected" "$t/exported"; then
  echo "FAILED: exported but not in the interface:"
  comm -13 "$t/expected" "$t/exported" | head -50
  echo "FAILED: in the interface but not exported:"
  comm -23 "$t/expected" "$t/exported"
  exit 1
fi
echo "ok"
