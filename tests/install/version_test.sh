#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every tree whose files differ builds a higher version than the one before,
# as the package manager compares them (so that installing the newer package
# upgrades): a checkout is made of a release commit, then later commits, a
# change not yet committed, a new changelog entry before and after it is
# committed; the version cmake/KelVersion.cmake gives each must be above the
# one before. The commit times and the changed file's time are set, so that
# nothing waits on the clock. Needs git and dpkg.
#
#   version_test.sh <source folder>
set -eu
src=$(realpath "$1")
if ! command -v git >/dev/null || ! command -v dpkg >/dev/null; then
  echo "SKIP: needs git and dpkg"
  exit 77
fi
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
failures=0
check() {  # check <what> <command...>
  what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
tree=$t/tree
mkdir -p "$tree/cmake/install" "$tree/src"
cp "$src/cmake/KelVersion.cmake" "$tree/cmake/"
cp "$src/cmake/install/kel_release.h.in" "$tree/cmake/install/"
cp "$src/cmake/install/changelog" "$tree/cmake/install/changelog"
entry=$(sed -n 's/^kel (\([^)]*\)).*/\1/p;q' "$tree/cmake/install/changelog")
version() {
  cmake -DKEL_SOURCE_DIR="$tree" -DKEL_VERSION_PRINT=ON -P "$tree/cmake/KelVersion.cmake" 2>&1
}
export GIT_AUTHOR_NAME=KEL GIT_AUTHOR_EMAIL=kel@example.invalid GIT_COMMITTER_NAME=KEL \
  GIT_COMMITTER_EMAIL=kel@example.invalid
commit() {  # commit <time> <message>
  git -C "$tree" add -A
  GIT_AUTHOR_DATE="$1 +0000" GIT_COMMITTER_DATE="$1 +0000" git -C "$tree" commit -q -m "$2"
}
above() {  # above <newer> <older>
  dpkg --compare-versions "$1" gt "$2" || { echo "  $1 is not above $2"; return 1; }
}

# A source archive (no checkout): the entry's version.
echo 'int main() { return 1; }' > "$tree/src/main.c"
v0=$(version)
check "a tree without a checkout builds the entry's version ($v0)" test "$v0" = "$entry"

git -C "$tree" init -q
echo "/build/" > "$tree/.gitignore"
commit "2026-12-12 05:00:00" "Release $entry"
v1=$(version)
check "the release commit builds the release ($v1)" test "$v1" = "$entry"
# A build folder in the checkout changes nothing.
mkdir -p "$tree/build" && echo x > "$tree/build/KEL"
check "a build folder is no change" test "$(version)" = "$v1"

echo 'int main() { return 2; }' > "$tree/src/main.c"
commit "2026-12-13 16:17:48" "Programs: return 2"
v2=$(version)
id=$(git -C "$tree" rev-parse HEAD | cut -c1-12)
check "a later commit is a snapshot of it ($v2)" test "$v2" = "$entry+git20261213161748.$id"
check "a later commit is above the release" above "$v2" "$v1"

echo 'int main() { return 3; }' > "$tree/src/main.c"
touch -d "2026-12-13 19:03:12 UTC" "$tree/src/main.c"
v3=$(version)
check "a change not committed is marked ($v3)" test "$v3" = "$v2.dirty20261213190312"
check "a change not committed is above its commit" above "$v3" "$v2"
echo 'int main() { return 4; }' > "$tree/src/main.c"
touch -d "2026-12-13 19:10:00 UTC" "$tree/src/main.c"
v3b=$(version)
check "a further change is above the first ($v3b)" above "$v3b" "$v3"

commit "2026-12-13 19:20:00" "Programs: return 4"
v4=$(version)
check "its commit is above the change ($v4)" above "$v4" "$v3b"

# The next release's entry, before and after it is committed.
next=$entry.1
{ printf 'kel (%s) unstable; urgency=medium\n\n  * Next.\n\n' "$next"
  printf ' -- KEL <kel@example.invalid>  Mon, 14 Dec 2026 08:00:00 +0000\n\n'
  cat "$src/cmake/install/changelog"; } > "$tree/cmake/install/changelog"
v5=$(version)
check "a new entry not committed is below its release ($v5)" above "$next" "$v5"
check "a new entry not committed is above the last snapshot" above "$v5" "$v4"
commit "2026-12-14 08:00:00" "Release $next"
v6=$(version)
check "the new release commit builds the new release ($v6)" test "$v6" = "$next"
check "the new release is above the snapshots" above "$v6" "$v5"
echo 'int main() { return 5; }' > "$tree/src/main.c"
commit "2026-12-14 09:00:00" "Programs: return 5"
v7=$(version)
check "a commit after the new release is above it ($v7)" above "$v7" "$v6"

# The header the programs read holds that version.
cmake -DKEL_SOURCE_DIR="$tree" -DKEL_VERSION_OUT="$t/out/kel_release.h" -P "$tree/cmake/KelVersion.cmake"
check "the programs' header holds the version" grep -qx "#define KEL_RELEASE_VERSION \"$v7\"" "$t/out/kel_release.h"
check "the programs' header holds the snapshot's day" grep -qx "#define KEL_RELEASE_DAY 20261214u" "$t/out/kel_release.h"
check "cpack's file holds the version" grep -qx "set(KEL_RELEASE_VERSION \"$v7\")" "$t/out/kel_version.cmake"
# 2026-12-14 09:00:00 UTC
check "cpack's file holds the snapshot's time" grep -qx "set(KEL_RELEASE_EPOCH 1797238800)" "$t/out/kel_version.cmake"

if [ "$failures" -ne 0 ]; then echo "$failures checks failed"; exit 1; fi
echo "all checks passed"
