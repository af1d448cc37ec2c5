#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Rewrites the Debian package cpack made so that it is the same byte for byte
# from any build folder and at any time, and holds only what is the
# package's:
# - every date in it (the ar members', the tar entries') is the time of the
#   newest changelog entry (or SOURCE_DATE_EPOCH when that is set), owners
#   are root, entries are in name order and the compressors write no names
#   or times;
# - /opt itself is not listed: no package of the system owns it, and a
#   package that lists it takes it away on purge when it is empty (preinst
#   makes it when it is missing);
# - the compilers' notes (.comment) are taken out of the programs and
#   libraries, and md5sums is written anew.
#
#   deb-repack.sh <package file> <changelog>
set -eu
deb=$(realpath "$1")
changelog=$2

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  stamp=$(sed -n 's/^ -- .*>  *\(.*[^ ]\) *$/\1/p' "$changelog" | head -n 1)
  SOURCE_DATE_EPOCH=$(LC_ALL=C date -d "$stamp" +%s)
fi
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC

w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
cd "$w"
ar x "$deb"
mkdir root control
# Unpacked with the package's modes as they are (not the caller's umask).
tar -C root --same-permissions --no-same-owner -xf data.tar.*
tar -C control --same-permissions --no-same-owner -xf control.tar.*

find root -type f | sort | while IFS= read -r f; do
  if [ "$(od -An -tx1 -N4 "$f" | tr -d ' \n')" = 7f454c46 ]; then
    objcopy --remove-section=.comment "$f"
  fi
done
(cd root && find . -type f | sort | sed 's|^\./||' | while IFS= read -r f; do md5sum "$f"; done) > control/md5sums
chmod 644 control/md5sums
# Installed-Size as dpkg counts it: KiB of each file, one for each other entry.
size=$(cd root && find . -mindepth 1 \( -type f -printf '%s\n' -o -printf '1024\n' \) |
       awk '{ s += int(($1 + 1023) / 1024) } END { print s }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" control/control

# pack <folder> <list> <archive>: the entries of the list, in its order.
pack() {
  tar -C "$1" --no-recursion --format=gnu --owner=0 --group=0 --numeric-owner \
      --mtime="@$SOURCE_DATE_EPOCH" -T "$2" -cf - | gzip -9n > "$3"
}
(cd control && find . -mindepth 1 | sort) > control.list
(cd root && { echo .; find . -mindepth 1 ! -path ./opt | sort; }) > data.list
rm -f control.tar.* data.tar.*
pack control control.list control.tar.gz
pack root data.list data.tar.gz

# The ar container, written as dpkg-deb writes it.
member() {
  printf '%-16s%-12s%-6s%-6s%-8s%-10s`\n' "$1" "$SOURCE_DATE_EPOCH" 0 0 100644 "$(stat -c %s "$1")"
  cat "$1"
  if [ $(($(stat -c %s "$1") % 2)) -ne 0 ]; then printf '\n'; fi
}
{ printf '!<arch>\n'; member debian-binary; member control.tar.gz; member data.tar.gz; } > package.deb
mv -f package.deb "$deb"
