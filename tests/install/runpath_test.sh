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
failures=0
files=0
list() {
  for d in "$@"; do
    # A build folder's CMakeFiles hold only object files and CMake's probes.
    find "$d" -name CMakeFiles -prune -o -type f -print
  done
}
list "$@" > "$tmp/files"
while IFS= read -r f; do
  [ "$(od -An -tx1 -N4 "$f" 2>/dev/null | tr -d ' \n')" = 7f454c46 ] || continue
  files=$((files + 1))
  readelf -d "$f" 2>/dev/null | sed -n 's/.*(R[UN]*PATH).*path: \[\(.*\)\]$/\1/p' > "$tmp/entries"
  while IFS= read -r path; do
    # Each entry on a line of its own; the empty ones as empty lines.
    bad=$(printf '%s\n' "$path" | tr ':' '\n' | while IFS= read -r e; do
      case "$e" in
        /*|'$ORIGIN'|'$ORIGIN/'*|'${ORIGIN}'|'${ORIGIN}/'*) ;;
        '') echo "an empty entry (the current folder)" ;;
        *) echo "the relative entry \"$e\"" ;;
      esac
    done | sort -u | tr '\n' ';')
    if [ -n "$bad" ]; then
      echo "FAILED: $f: run path \"$path\" holds $bad"
      failures=$((failures + 1))
    fi
  done < "$tmp/entries"
done < "$tmp/files"
if [ "$files" -eq 0 ]; then echo "FAILED: no ELF file below $*"; exit 1; fi
if [ "$failures" -ne 0 ]; then echo "$failures of $files files take libraries from the current folder"; exit 1; fi
echo "no empty or relative run path entry ($files ELF files)"
