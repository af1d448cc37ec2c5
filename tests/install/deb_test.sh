#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real package on this machine, as an administrator uses it: lintian
# finds no error in it (its own overrides apply), no program or library in it
# takes a library from the working folder, its version is its tree's and
# upgrades the release's package (a damaged program is replaced), it is
# installed with dpkg, a `cmake --install` over its folder refused before anything of
# the package changes (dpkg --verify clean), then purged after the settings'
# helper folder and the output folder were moved to another disk and left as
# links: nothing at the links' targets goes. Runs in a private mount
# namespace where every folder the package or dpkg writes (dpkg's database
# in /var/lib, /opt, /usr/bin, /usr/share, /etc and /var/log) is an overlay
# whose changes vanish at the end: the machine's own folders are never
# written, and runs of this test side by side (from two build folders) do
# not see each other's files. Needs root, dpkg and the package's
# dependencies.
#
#   deb_test.sh <build folder>
set -eu

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v dpkg >/dev/null || ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: needs root, dpkg and a private mount namespace"
    exit 77
  fi
  exec unshare -m --propagation private sh "$0" --inside "$@"
fi
shift
build=$1
dir=/opt/KEL
failures=0
check() {  # check <what> <command...>
  what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

t=$(mktemp -d)
mount -t tmpfs kel-deb-test "$t"
(cd "$build" && cpack -G DEB -B "$t/package" >"$t/cpack.log" 2>&1) || { cat "$t/cpack.log"; exit 1; }
deb=$(ls "$t"/package/kel_*.deb)
lintian_clean() { lintian --fail-on error,warning "$deb" >"$t/lintian.log" 2>&1 || { cat "$t/lintian.log"; return 1; }; }
check "lintian finds no error and no warning" lintian_clean
# The copyright file names the package of every library of the system that
# a program or library of the package links, and no other.
mkdir "$t/files"
dpkg-deb -x "$deb" "$t/files"
check "no program or library of the package takes a library from the working folder" \
  sh "$(dirname "$0")/runpath_test.sh" "$t/files"
# The package's version is its tree's: the changelog's newest entry on the
# commit that added it, a snapshot after it on any other tree.
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
version=$(dpkg-deb -f "$deb" Version)
entry=$(sed -n 's/^kel (\([^)]*\)).*/\1/p;q' "$src/cmake/install/changelog")
tree_version=$(cmake -DKEL_SOURCE_DIR="$src" -DKEL_VERSION_PRINT=ON -P "$src/cmake/KelVersion.cmake" 2>&1) || true
check "the package's version ($version) is its tree's ($tree_version)" test "$version" = "$tree_version"
copyright=$t/files/usr/share/doc/kel/copyright
find "$t/files" -type f | while IFS= read -r f; do
  readelf -d "$f" 2>/dev/null | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'
done | sort -u | grep -v -e '^libc\.so' -e '^libm\.so' -e '^libstdc++' -e '^libgcc_s' -e '^ld-linux' \
  -e '^libPellomir' -e '^libvintrel' > "$t/needed"
: > "$t/linked-packages"
while IFS= read -r lib; do
  dpkg -S "*/$lib" 2>/dev/null | sed -n 's/^\([^:]*\):.*/\1/p' | head -n 1 >> "$t/linked-packages"
done < "$t/needed"
sort -u -o "$t/linked-packages" "$t/linked-packages"
named_in_copyright() {
  missing=""
  while IFS= read -r p; do grep -qw -- "$p" "$copyright" || missing="$missing $p"; done < "$t/linked-packages"
  [ -z "$missing" ] || { echo "  not in the copyright file:$missing"; return 1; }
}
# A sanitized build links its sanitizer's run-time and, without --as-needed,
# every library its dependencies bring: that is not the package that ships.
if grep -q -e '^libtsan' -e '^libasan' -e '^libubsan' "$t/needed"; then
  echo "skipped: the libraries a sanitized build links (not what ships)"
  sanitized=1
else
  sanitized=0
fi
[ "$sanitized" = 1 ] || check "the copyright file names every linked library's package" named_in_copyright
# The packages it names in parentheses as linked (what is loaded at run time
# is named after "loads").
only_linked_named() {
  extra=""
  for p in $(sed -n '/^Comment:/,/^$/p' "$copyright" | tr '\n' ' ' | sed 's/ loads .*//' |
             grep -o '([^)]*)' | grep -v 'KEL,' | grep -o 'lib[a-z0-9.+-]*[a-z0-9]'); do
    grep -qx -- "$p" "$t/linked-packages" || extra="$extra $p"
  done
  [ -z "$extra" ] || { echo "  named but linked by nothing:$extra"; return 1; }
}
[ "$sanitized" = 1 ] || check "the copyright file names no library nothing links" only_linked_named
for d in /var/lib /opt /usr/bin /usr/share /etc /var/log; do
  n=$(echo "$d" | tr / _)
  mkdir -p "$t/upper$n" "$t/work$n"
  if ! mount -t overlay overlay -o "lowerdir=$d,upperdir=$t/upper$n,workdir=$t/work$n" "$d" 2>/dev/null; then
    echo "SKIP: no overlay over $d"
    exit 77
  fi
done
if [ -e "$dir" ]; then echo "SKIP: $dir exists on this machine"; exit 77; fi
# An upgrade upgrades: the release's package (the changelog's version, as
# every tree since the release made it before snapshots had versions of
# their own) is installed, one of its programs damaged, then this package
# installed over it replaces the programs and records its version.
if [ "$version" != "$entry" ]; then
  dpkg-deb -R "$deb" "$t/older"
  sed -i "s/^Version: .*/Version: $entry/" "$t/older/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$t/older" "$t/older.deb" >/dev/null
  if ! dpkg -i "$t/older.deb" >"$t/dpkg.log" 2>&1; then
    cat "$t/dpkg.log"
    echo "SKIP: the package cannot be installed here (dependencies?)"
    exit 77
  fi
  printf 'damaged' > "$dir/Lorrimax"
  check "the snapshot's version is above the release's" dpkg --compare-versions "$version" gt "$entry"
  if command -v apt-get >/dev/null; then
    # apt only plans (-s); its caches go to a memory file system.
    mkdir -p "$t/apt-cache"
    apt-get -s -o Dir::Cache="$t/apt-cache" -o Debug::NoLocking=1 install "$deb" >"$t/apt.log" 2>&1 || true
    check "apt would upgrade the release to the snapshot" grep -q "^Inst kel \[$entry\] ($version" "$t/apt.log"
  fi
fi
if ! dpkg -i "$deb" >"$t/dpkg.log" 2>&1; then
  cat "$t/dpkg.log"
  echo "SKIP: the package cannot be installed here (dependencies?)"
  exit 77
fi
check "the installed version is the package's" test "$(dpkg-query -W -f='${Version}' kel)" = "$version"
check "the installed programs are the package's" cmp -s "$dir/Lorrimax" "$t/files$dir/Lorrimax"

rc=0
cmake --install "$build" --prefix "$dir" >"$t/install.log" 2>&1 || rc=$?
check "install over the package's folder is refused" test "$rc" -ne 0
check "the refusal names the package" grep -q "holds the installation of the package kel" "$t/install.log"
verify_clean() {
  dpkg --verify kel >"$t/verify.log" 2>&1 || true
  [ ! -s "$t/verify.log" ] || { sed 's/^/  /' "$t/verify.log"; return 1; }
}
check "nothing of the package changed" verify_clean

disk=/var/lib/kel-other-disk
mkdir -p "$disk"
mv "$dir/maintain" "$disk/maintain" && ln -s "$disk/maintain" "$dir/maintain"
mv "$dir/output" "$disk/output" && ln -s "$disk/output" "$dir/output"
echo "video" > "$disk/output/Download/ch01.mp4"
before=$(cd "$disk" && find . | sort)
dpkg --purge kel >"$t/purge.log" 2>&1 || { cat "$t/purge.log"; failures=$((failures + 1)); }
check "purge follows no link" test "$(cd "$disk" && find . | sort)" = "$before"
check "purge keeps the download" test "$(cat "$disk/output/Download/ch01.mp4")" = video
check "purge names the moved output folder" grep -q "left $dir/output: a link to $disk/output" "$t/purge.log"
check "purge leaves only the links" test "$(cd "$dir" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./maintain ./output "
check "purge leaves no state" test ! -e /var/lib/kel

if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "all checks passed"
