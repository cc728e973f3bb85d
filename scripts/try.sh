#!/usr/bin/env bash
# Sets up, builds and runs kvl on a directory (the sample directory by
# default) from a scratch current directory, then shows DIRS.KVL.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-$top/sample}

"$top/scripts/setup.sh"
(cd "$top" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target kvl kvlcmd -j"$(nproc)" >/dev/null)

work=$(mktemp -d)
cd "$work"
status=0
"$top/build/release/kvl" "$target" || status=$?
echo
echo "exit status $status; DIRS.KVL in $work:"
if [ -f DIRS.KVL ]; then cat -v DIRS.KVL; fi
exit "$status"
