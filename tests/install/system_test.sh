#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs on a copy of this system, as an administrator makes them: the
# whole root folder is an overlay whose changes vanish at the end, so its
# upper layer shows exactly what an install wrote, and /opt can be taken
# away as on a system that never had it. Checks:
# - an install into a folder many programs share (/usr/local, /usr/lib,
#   /usr/share, /usr/local/bin, ~/.local/lib ...) is refused, names a folder
#   of its own and writes nothing at all;
# - an own install writes only into its folder, the local administrator's
#   menu (/usr/local/share/applications), the registry and root's home;
# - the package makes /opt on a system without it, and purge keeps it;
# - after the package was removed (not purged), an install over its folder
#   is refused with advice that works: purge;
# - two packages made one after the other are the same byte for byte.
# Needs root, dpkg, the package's dependencies and overlays of the root
# folder.
#
#   system_test.sh <build folder>
set -eu

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null || ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: needs root, dpkg and a private mount namespace"
    exit 77
  fi
  exec unshare -m --propagation private sh "$0" --inside "$@"
fi
shift
build=$(realpath "$1")
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
failures=0
check() {  # check <what> <command...>
  what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

t=$(mktemp -d)
mount -t tmpfs kel-system-test "$t"
# Both at once, each into a folder of its own (a busy machine's wait is the
# longer of the two).
for n in 1 2; do
  (cd "$build" && cpack -G DEB -B "$t/package$n" >"$t/cpack$n.log" 2>&1; echo $? >"$t/cpack$n.rc") &
done
wait
for n in 1 2; do
  [ "$(cat "$t/cpack$n.rc")" = 0 ] || { cat "$t/cpack$n.log"; exit 1; }
done
deb=$(ls "$t"/package1/kel_*.deb)
check "two packages are the same byte for byte" cmp "$deb" "$(ls "$t"/package2/kel_*.deb)"
dpkg-deb --fsys-tarfile "$deb" | tar -t > "$t/contents"
check "the package does not list /opt itself" sh -c "! grep -x './opt/' '$t/contents' >/dev/null"

# A fresh copy of the system for each case: <upper> <root>.
fresh() {
  name=$1
  mkdir -p "$t/$name/u" "$t/$name/w" "$t/$name/r"
  if ! mount -t overlay overlay -o "lowerdir=/,upperdir=$t/$name/u,workdir=$t/$name/w" "$t/$name/r" 2>/dev/null; then
    echo "SKIP: no overlay over the root folder"
    exit 77
  fi
  for d in /proc /dev /sys; do mount --bind "$d" "$t/$name/r$d"; done
  mount -t tmpfs kel-system-test-tmp "$t/$name/r/tmp"
  # The build and its sources where the copy does not show them (a checkout
  # below /tmp, or on a file system of its own), at their own paths.
  for d in "$src" "$build"; do
    if [ -z "$(ls -A "$t/$name/r$d" 2>/dev/null)" ]; then
      mkdir -p "$t/$name/r$d"
      mount --bind "$d" "$t/$name/r$d"
    fi
  done
}
inside() {  # inside <name> <command...>: runs in that copy, as root would
  name=$1; shift
  chroot "$t/$name/r" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"
}
# What a case wrote: every entry of the upper layer that is not a folder
# which was there before (whiteouts of removed entries included).
written() {
  name=$1
  (cd "$t/$name/u" && find . -mindepth 1 | sed 's|^\.||' | sort) | while IFS= read -r p; do
    if [ -d "$t/$name/u$p" ] && [ ! -L "$t/$name/u$p" ] && [ -d "$p" ]; then continue; fi
    echo "$p"
  done
}
only_below() {  # only_below <name> <allowed path>...: nothing was written elsewhere
  name=$1; shift
  written "$name" > "$t/$name.written"
  bad=0
  while IFS= read -r p; do
    ok=0
    for a in "$@"; do case "$p" in "$a"|"$a"/*) ok=1 ;; esac; done
    if [ "$ok" -eq 0 ]; then echo "  written outside: $p"; bad=1; fi
  done < "$t/$name.written"
  return "$bad"
}

# (CMake wraps its messages: the checks read them as one line.)
said() { tr '\n' ' ' < "$2" | tr -s ' ' | grep -q -F -- "$1"; }

# 1. Folders many programs share, those that hold other files and an empty
#    one alike: each refused, nothing written, a folder of its own named.
for shared in /usr/local /usr/lib /usr/local/lib /usr/share /usr/local/share /usr/local/bin /root/.local/lib; do
  case "$shared" in
    /usr/local*) good=/usr/local/lib/KEL ;;
    /root*) good=/root/.local/lib/KEL ;;
    *) good=/opt/KEL ;;
  esac
  name=shared$(echo "$shared" | tr / _)
  fresh "$name"
  # (An empty folder where the system has none; what that wrote aside.)
  mkdir -p "$t/$name/r$shared"
  written "$name" > "$t/$name.before"
  rc=0
  inside "$name" cmake --install "$build" --prefix "$shared" >"$t/$name.log" 2>&1 || rc=$?
  sed 's/^/  /' "$t/$name.log" | grep -v '^  --' || true
  check "an install into $shared is refused" test "$rc" -ne 0
  check "the refusal of $shared names a folder of its own" said "such as $good." "$t/$name.log"
  check "nothing is written by the refused install into $shared" \
    test "$(written "$name")" = "$(cat "$t/$name.before")"
done
# 2. An own install below /usr/local: its folder, the local menu, the
#    registry, root's home; the build folder gets CMake's list of files.
fresh own
rc=0
inside own cmake --install "$build" --prefix /usr/local/lib/KEL >"$t/own.log" 2>&1 || { rc=$?; cat "$t/own.log"; }
check "an install into /usr/local/lib/KEL works" test "$rc" -eq 0
check "its menu entry is the local administrator's" test -f "$t/own/r/usr/local/share/applications/KEL/KEL.desktop"
check "written only below its folder, the local menu, the registry and root's home" \
  only_below own /usr/local/lib/KEL /usr/local/share/applications /var/lib/kel /root "$build"
# What it wrote besides its folder's contents, for the log.
grep -v -e "^/usr/local/lib/KEL/" -e "^$build/" "$t/own.written" | sed 's/^/  wrote: /'

# 3. The package on a system without /opt: /opt is made, and stays after
#    purge; after remove, an install over the folder is told to purge.
fresh pkg
rm -rf "$t/pkg/r/opt"
cp "$deb" "$t/pkg/r/tmp/kel.deb"
if ! inside pkg dpkg -i /tmp/kel.deb >"$t/dpkg.log" 2>&1; then
  cat "$t/dpkg.log"
  echo "SKIP: the package cannot be installed here (dependencies?)"
  exit 77
fi
check "the package made /opt" test -d "$t/pkg/r/opt/KEL"
check "no package owns /opt" sh -c "! chroot '$t/pkg/r' dpkg -S /opt >/dev/null 2>&1"
check "KEL is on the PATH" test "$(readlink "$t/pkg/r/usr/bin/KEL")" = /opt/KEL/KEL
inside pkg dpkg -r kel >"$t/remove.log" 2>&1 || cat "$t/remove.log"
rc=0
inside pkg cmake --install "$build" --prefix /opt/KEL >"$t/over.log" 2>&1 || rc=$?
sed 's/^/  /' "$t/over.log" | grep -v '^  --' || true
check "an install over the removed package's folder is refused" test "$rc" -ne 0
check "the refusal says purge frees the folder" said "sudo apt purge kel removes them and frees the folder" "$t/over.log"
check "the refusal does not ask to remove what was removed" sh -c "! grep -q 'apt remove' '$t/over.log'"
inside pkg dpkg --purge kel >"$t/purge.log" 2>&1 || { cat "$t/purge.log"; failures=$((failures + 1)); }
check "purge keeps /opt" test -d "$t/pkg/r/opt"
check "purge leaves nothing of the package in /opt" test -d "$t/pkg/r/opt" -a -z "$(ls -A "$t/pkg/r/opt" 2>/dev/null)"

if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "all checks passed"
