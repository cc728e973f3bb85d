#!/usr/bin/env bash
# Checks scripts/try.sh: a directory named relative to where it is run is
# listed, and no scratch directory is left behind.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tmp" "$scratch/here"
cp -r "$top/sample" "$scratch/here/mine"
cd "$scratch/here"
output=$(TMPDIR=$scratch/tmp "$top/scripts/try.sh" mine) || {
  echo "check_try: try.sh mine failed:"
  echo "$output"
  exit 1
}
line=$(echo "$scratch/here/mine" | tr a-z A-Z)'\README.TXT^M'
if ! grep -qxF "$line" <<<"$output"; then
  echo "check_try: no line $line in:"
  echo "$output"
  exit 1
fi
if [ -n "$(ls -A "$scratch/tmp")" ]; then
  echo "check_try: left behind: $(ls -A "$scratch/tmp")"
  exit 1
fi
echo "check_try: a relative directory listed, nothing left behind"
