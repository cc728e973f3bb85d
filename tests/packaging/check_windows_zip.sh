#!/usr/bin/env bash
# Checks the Windows package of a built windows tree: cpack's ZIP holds one
# folder with kvl.exe, kvlcmd.exe, a README for Windows users, the licence
# the changelog and the manual pages, all text with CR LF, and the programs unzipped from
# it work under wine on their own.
#
#   tests/packaging/check_windows_zip.sh BUILD_DIR
#
# Prints "check_windows_zip: PASS" or "check_windows_zip: FAIL: <why>"; the
# exit status is 0 on PASS only.
set -euo pipefail

me=check_windows_zip
scratch=""
fail() {
  echo "$me: FAIL: $*${scratch:+ (scratch kept in $scratch)}" >&2
  exit 1
}

[[ $# -eq 1 ]] || fail "usage: $0 BUILD_DIR"
build=$(cd "$1" && pwd) || fail "no build directory $1"
[[ -x $build/wine-run ]] || fail "$build is not a windows build (no wine-run)"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(sed -n 's/^project(kvl VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
folder=kvl-$version-win64

(cd "$build" && cpack -G ZIP >/dev/null) || fail "cpack -G ZIP failed"
zip=$build/$folder.zip
[[ -f $zip ]] || fail "no $folder.zip"

listed=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected="$folder/CHANGES.txt $folder/LICENSE.txt $folder/README.txt $folder/kvl.exe $folder/kvl.txt $folder/kvlcmd.exe $folder/kvlcmd.txt "
[[ $listed == "$expected" ]] || fail "the zip holds: $listed"

scratch=$(mktemp -d)
unzip -q "$zip" -d "$scratch"
for text in README.txt LICENSE.txt CHANGES.txt kvl.txt kvlcmd.txt; do
  if grep -qv $'\r$' "$scratch/$folder/$text"; then fail "$text has a line not ended by CR LF"; fi
done
grep -q "Permission is hereby granted" "$scratch/$folder/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
# The changelog: CHANGES.md as plain text, its newest entry this version's.
grep -q "^$version (.*)"$'\r$' "$scratch/$folder/CHANGES.txt" ||
  fail "CHANGES.txt has no entry for $version"
if grep -q "^#" "$scratch/$folder/CHANGES.txt"; then fail "CHANGES.txt holds Markdown"; fi
# The README is a Windows user's: no Linux set-up, no Markdown, no --help.
grep -qF "kvlcmd.exe     the small DOS-style interpreter" "$scratch/$folder/README.txt" ||
  fail "README.txt does not list the zip's files"
for text in try.sh apt-get '```' --help; do
  if grep -qF -- "$text" "$scratch/$folder/README.txt"; then fail "README.txt tells of $text"; fi
done
# What the texts say the folder holds is what it holds: README.txt's table
# and the manual's THE PACKAGE.
for name in $(sed -n '/^What is in this folder/,/^Both programs/s/^    \([A-Za-z.]*\)  .*/\1/p' \
                "$scratch/$folder/README.txt"); do
  [[ -f $scratch/$folder/$name ]] || fail "README.txt names $name, which the zip lacks"
done
for name in $(sed -n '/^THE PACKAGE/,/^SEE ALSO/p' "$scratch/$folder/kvl.txt" |
              grep -o '[A-Za-z]*\.\(txt\|exe\|md\)' | sort -u); do
  [[ -f $scratch/$folder/$name ]] || fail "kvl.txt's THE PACKAGE names $name, which the zip lacks"
done
sed -n '/^THE PACKAGE/,/^SEE ALSO/p' "$scratch/$folder/kvl.txt" | tr -d '\r' | tr '\n' ' ' |
  grep -q "kvl-$version-win64" || fail "kvl.txt's THE PACKAGE does not name the folder $folder"
grep -q $'^NAME\r$' "$scratch/$folder/kvl.txt" || fail "kvl.txt is not the manual page as text with CR LF"
if grep -q $'\b' "$scratch/$folder/kvl.txt" "$scratch/$folder/kvlcmd.txt"; then
  fail "the manual pages hold overstrikes"
fi
# Written for Windows: its drives, short names, console and COMSPEC rule,
# none of the POSIX page's paths, locks, terminals or signals.
for text in "Paths on Windows" "short name" "cmd.exe" "Ctrl-Break" "THE PACKAGE"; do
  grep -q "$text" "$scratch/$folder/kvl.txt" || fail "kvl.txt does not tell of: $text"
done
grep -q 'kvlcmd /C "DIR C:' "$scratch/$folder/kvlcmd.txt" || fail "kvlcmd.txt has no Windows example"
for text in /srv flock TERM SIG statvfs "file descriptor"; do
  if grep -q -- "$text" "$scratch/$folder/kvl.txt" "$scratch/$folder/kvlcmd.txt"; then
    fail "the manual pages tell of $text, which is POSIX's"
  fi
done

# Unzipped, the programs need nothing of the build: kvl.exe finds
# kvlcmd.exe beside itself.
mkdir -p "$scratch/run/DATA"
: >"$scratch/run/DATA/A.ZIP"
: >"$scratch/run/DATA/B.TXT"
(cd "$scratch/run" && "$build/wine-run" "$scratch/$folder/kvl.exe" DATA >/dev/null) ||
  fail "the unzipped kvl.exe did not end with status 0"
[[ $(cat "$scratch/run/DIRS.KVL") == $'DATA\\A.ZIP\r\nDATA\\B.TXT\r' ]] ||
  fail "the unzipped kvl.exe wrote: $(cat -A "$scratch/run/DIRS.KVL")"

rm -rf "$scratch"
echo "$me: PASS"
