#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# An install onto a file system that cannot take it:
# - too little space: refused before the first copy, nothing written;
# - a copy that fails anyway (here: the file system runs out of file
#   entries): what was copied is recorded, the install says what is there
#   and what is not and how to go on; installed again once there is room, it
#   completes and registers;
# - the advice to remove what was copied removes exactly that.
# Runs in a private mount namespace on small memory file systems; needs root.
#
#   full_disk_test.sh <build folder>
set -eu

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: needs root and a private mount namespace"
    exit 77
  fi
  exec unshare -m --propagation private sh "$0" --inside "$@"
fi
shift
build=$(realpath "$1")
failures=0
check() {  # check <what> <command...>
  what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# (CMake wraps its messages: the checks read them as one line.)
said() { tr '\n' ' ' < "$2" | tr -s ' ' | grep -q -F -- "$1"; }

t=$(mktemp -d)
mount -t tmpfs kel-full-disk-test "$t"
export HOME="$t/home" KEL_REGISTRY_DIR="$t/registry" KEL_APPLICATIONS_DIR="$t/applications" \
  KEL_DESKTOP_DIR="$t/desktop" QT_QPA_PLATFORM=offscreen
unset DESTDIR KEL_HOME
mkdir -p "$HOME"
registered() { [ -n "$(find "$KEL_REGISTRY_DIR" -name '*.ini' 2>/dev/null)" ]; }
unregistered() { ! registered; }

# 1. Too little space: 3 MiB for a build of many more.
mkdir "$t/small"
mount -t tmpfs -o size=3m kel-small "$t/small"
rc=0
cmake --install "$build" --prefix "$t/small/KEL" >"$t/small.log" 2>&1 || rc=$?
sed 's/^/  /' "$t/small.log" | grep -v '^  --' || true
check "an install onto a small file system is refused" test "$rc" -ne 0
check "the refusal says how much is needed" said "$t/small/KEL is on a file system with 3 MiB free; the install needs" "$t/small.log"
check "the refusal says nothing was installed" said "MiB: nothing was installed." "$t/small.log"
check "nothing is written" test -z "$(ls -A "$t/small")"
check "nothing is registered" unregistered

# 2. A copy that fails: room enough, but only a few file entries.
mkdir "$t/few"
mount -t tmpfs -o size=1g,nr_inodes=48 kel-few "$t/few"
prefix=$t/few/KEL
rc=0
cmake --install "$build" --prefix "$prefix" >"$t/few.log" 2>&1 || rc=$?
sed 's/^/  /' "$t/few.log" | grep -v '^  -- \(Installing\|Up-to-date\)' || true
check "the failed install fails" test "$rc" -ne 0
check "it says it stopped and what is missing" said "The install stopped before its end (the reason is above):" "$t/few.log"
check "it names the record" said "What was copied is listed in $prefix/InstallManifest.txt" "$t/few.log"
check "it says how to remove what was copied" said "rm -r '$prefix'" "$t/few.log"
check "nothing is registered" unregistered
record=$prefix/InstallManifest.txt
check "a record is left" test -f "$record"
# Every file in the folder is recorded, and every recorded file is there.
(cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | grep -vx InstallManifest.txt | sort) > "$t/there"
sed -n 's/^file\t//p' "$record" | sort > "$t/listed"
check "the record lists every file copied" test -z "$(comm -23 "$t/there" "$t/listed")"
check "the record lists only files copied" test -z "$(comm -13 "$t/there" "$t/listed")"
check "some files were copied" test -s "$t/there"
(cd "$prefix" && find . -mindepth 1 -type d | sed 's|^\./||' | sort) > "$t/folders"
sed -n 's/^folder\t//p' "$record" | grep -vx '\.' | sort > "$t/listed-folders"
check "the record lists the folders made" test -z "$(comm -23 "$t/folders" "$t/listed-folders")"

# Installed again with room: it completes and registers.
mount -o remount,nr_inodes=100000 "$t/few"
rc=0
cmake --install "$build" --prefix "$prefix" >"$t/again.log" 2>&1 || { rc=$?; cat "$t/again.log"; }
check "installed again with room, it completes" test "$rc" -eq 0
check "and is registered" registered
check "its programs are there" test -x "$prefix/KEL" -a -x "$prefix/uninstaller"

# 3. The advice, on a new failed install: remove the folder.
umount "$t/few"
mount -t tmpfs -o size=1g,nr_inodes=48 kel-few "$t/few"
rm -rf "$KEL_REGISTRY_DIR"
cmake --install "$build" --prefix "$prefix" >"$t/few2.log" 2>&1 || true
advice=$(tr '\n' ' ' < "$t/few2.log" | tr -s ' ' | sed -n "s/.*with: \(rm -r '[^']*'\).*/\1/p")
check "the advice names the folder" test "$advice" = "rm -r '$prefix'"
sh -c "$advice"
check "the advice leaves the file system as it was" test -z "$(ls -A "$t/few")"

if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "all checks passed"
