#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every program and library of the package is built as Debian builds its
# own: position independent, stack protector, fortified C library calls,
# read-only relocations bound at start (hardening-check, from devscripts).
# Control-flow protection is not asked for: Debian 12's standard flags do
# not have it (its own programs lack it too).
#
#   hardening_test.sh <file>...
set -eu
failures=0
for f in "$@"; do
  if ! hardening-check --nocfprotection "$f"; then failures=$((failures + 1)); fi
done
if [ "$failures" -ne 0 ]; then echo "$failures files not hardened"; exit 1; fi
echo "all hardened"
