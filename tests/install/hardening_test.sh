#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every program and library of the package is built as Debian builds its
# own (hardening-check, from devscripts): position independent, stack
# protector, read-only relocations bound at start, fortified C library calls.
# Each file is checked for everything that applies to it; where a check is
# waived, the table below says why, file by file.
#
# Control-flow protection is asked of no file (--nocfprotection): Debian 12's
# standard flags do not have it, and its C library's start files (Scrt1.o,
# crti.o, crtn.o) carry no IBT/SHSTK marking, so no program linked on
# Debian 12 is marked, its own programs included.
#
# hardening-check tells a fortified build only by the checking variants of
# the C library's calls (__read_chk ...) that it finds. Where the compiler
# proves a call in bounds (a read into a buffer of known size, never more
# than its size), or cannot know the size of what a call writes (memcpy of a
# string's bytes), it calls the plain function: a file whose every such call
# is of these kinds has no checking variant and is reported as "no". Such a
# file is named below with the calls it may make plainly and why; any other
# plain call in it fails the test.
#
#   hardening_test.sh <file>...
set -eu

# plain_calls <file name>: the calls the file may make unchecked, or nothing.
plain_calls() {
  case "$1" in
    # The uninstaller prints nothing with printf. Its two read calls are
    # proven in bounds: the install record's (treeremove's LoadRecord, into
    # a fixed buffer of 64 KiB, never more than its size) and a process's
    # small /proc file (sysinstall's ReadSmallFile, "comm", into a fixed
    # buffer of 256 bytes, at most its size); so are readlink and readlinkat
    # (the program's own path, a process's image and a link's target, into
    # fixed buffers, one byte short of their size). memcpy copies strings'
    # bytes into memory the compiler cannot size.
    uninstaller) echo "memcpy read readlink readlinkat" ;;
    *) echo "" ;;
  esac
}

failures=0
for f in "$@"; do
  name=$(basename "$f")
  allowed=$(plain_calls "$name")
  if [ -z "$allowed" ]; then
    out=$(hardening-check --nocfprotection "$f") || { failures=$((failures + 1)); echo "FAILED:"; }
    echo "$out"
    continue
  fi
  out=$(hardening-check --nocfprotection --nofortify --verbose "$f") || { failures=$((failures + 1)); echo "FAILED:"; }
  echo "$out"
  echo "$name: fortified calls waived for the plain calls $allowed (see the table)"
  for call in $(echo "$out" | sed -n 's/^[[:space:]]*unprotected: //p'); do
    case " $allowed " in
      *" $call "*) ;;
      *) echo "FAILED: $name calls $call unchecked"; failures=$((failures + 1)) ;;
    esac
  done
done
if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "all hardened ($# files)"
