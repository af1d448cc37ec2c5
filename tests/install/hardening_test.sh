#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every program and library of the package is built as Debian builds its
# own (hardening-check, from devscripts): position independent, stack
# protector, read-only relocations bound at start, fortified C library calls.
#
# hardening-check tells a fortified build only by the checking variants of
# the C library's calls (__memcpy_chk ...), and the compiler calls the plain
# function wherever it proves the call safe: a program whose every such call
# is proven (the uninstaller) is reported as "no". So the fortified calls are
# asked of the package as a whole: a build without them has none anywhere.
# Control-flow protection is not asked for: Debian 12's standard flags do
# not have it (its own programs lack it too).
#
#   hardening_test.sh <file>...
set -eu
failures=0
fortified=0
for f in "$@"; do
  out=$(hardening-check --nocfprotection --nofortify "$f") || { failures=$((failures + 1)); echo "FAILED:"; }
  echo "$out"
  if echo "$out" | grep -q "Fortify Source functions: yes"; then fortified=$((fortified + 1)); fi
done
if [ "$fortified" -eq 0 ]; then
  echo "FAILED: no file of the package has fortified C library calls"
  failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "all hardened ($fortified of $# files with fortified calls seen)"
