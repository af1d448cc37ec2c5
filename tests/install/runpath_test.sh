#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# No program or library takes a library from the folder it is started in:
# every entry of the run path (RUNPATH or RPATH) of every ELF file below the
# given folders is an absolute folder or one relative to the file itself
# ($ORIGIN). An empty entry (a leading, trailing or doubled ":") is the
# current folder, and so is any other relative entry.
#
#   runpath_test.sh <folder or file>...
set -eu

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Every file (a build folder's CMakeFiles hold only object files and CMake's
# probes); readelf reads them in batches and says nothing of the others.
for d in "$@"; do
  find "$d" -name CMakeFiles -prune -o -type f -print0
done | xargs -0 -r readelf -d --wide -- /dev/null 2>/dev/null > "$tmp/dynamic" || true
awk -v out="$tmp/files" '
  /^File: / { file = substr($0, 7); print file > out; next }
  /\((RUNPATH|RPATH)\)/ {
    path = $0
    sub(/^.*path: \[/, "", path)
    sub(/\]$/, "", path)
    n = split(path, entries, ":")
    bad = ""
    for (i = 1; i <= n; i++) {
      e = entries[i]
      if (e == "") bad = bad " an empty entry (the current folder);"
      else if (e !~ /^\// && e !~ /^\$ORIGIN(\/|$)/ && e !~ /^\$\{ORIGIN\}(\/|$)/) bad = bad " the relative entry \"" e "\";"
    }
    if (bad != "") { print "FAILED: " file ": run path \"" path "\" holds" bad; failed++ }
  }
  END { exit failed > 0 }
' "$tmp/dynamic" > "$tmp/report" && rc=0 || rc=$?
cat "$tmp/report"
# Files without a dynamic section (object files, static programs) are named
# too: count only those that readelf read as ELF.
files=$(grep -c . "$tmp/files" 2>/dev/null || true)
if [ "${files:-0}" -eq 0 ]; then echo "FAILED: no ELF file below $*"; exit 1; fi
if [ "$rc" -ne 0 ]; then echo "some of the $files ELF files take libraries from the current folder"; exit 1; fi
echo "no empty or relative run path entry ($files ELF files)"
