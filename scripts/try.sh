#!/usr/bin/env bash
# Sets up, builds and runs kvl on a directory (the sample directory by
# default; a relative one is taken from where you are) from a scratch
# current directory, shows the DIRS.KVL it wrote, and removes the scratch
# directory again. kvl's exit status is this script's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-$top/sample}
# kvl runs elsewhere: a relative path would be taken from the scratch
# directory. A path with a drive ("C:\TMP") is kvl's own form and stays.
case $target in
  /* | [A-Za-z]:*) ;;
  *) target=$PWD/$target ;;
esac

source "$top/scripts/jobs.sh"
"$top/scripts/setup.sh" release
(cd "$top" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target kvl kvlcmd -j"$KVL_JOBS" >/dev/null)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
"$top/build/release/kvl" "$target" || status=$?
echo
if [ -f DIRS.KVL ]; then
  # cat -v shows each line's CR as ^M.
  echo "exit status $status; DIRS.KVL (removed with the scratch directory):"
  cat -v DIRS.KVL
else
  echo "exit status $status; no DIRS.KVL"
fi
exit "$status"
