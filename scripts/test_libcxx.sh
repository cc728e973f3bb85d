#!/usr/bin/env bash
# Builds kvl and kvlcmd with clang and libc++ (the libcxx preset, the C++
# library of the macOS toolchain), runs that kvl on sample/ and checks that
# DIRS.KVL is byte for byte the release build's. (The output is not
# compared: the listing the path check writes names the free space.)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

source scripts/jobs.sh
scripts/setup.sh release libcxx
for preset in release libcxx; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target kvl kvlcmd -j"$KVL_JOBS" >/dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for preset in release libcxx; do
  mkdir "$work/$preset"
  # kvlcmd beside kvl is the interpreter, whatever COMSPEC the caller has.
  status=0
  (cd "$work/$preset" && env -u COMSPEC "$top/build/$preset/kvl" "$top/sample" \
     >output.txt 2>&1 </dev/null) || status=$?
  if ((status != 0)); then
    echo "test_libcxx: the $preset kvl ended with status $status:" >&2
    cat -v "$work/$preset/output.txt" >&2
    exit 1
  fi
done
if ! cmp "$work/release/DIRS.KVL" "$work/libcxx/DIRS.KVL"; then
  echo "test_libcxx: DIRS.KVL of the libc++ build differs from the release build's" >&2
  diff <(cat -v "$work/release/DIRS.KVL") <(cat -v "$work/libcxx/DIRS.KVL") >&2 || true
  exit 1
fi
echo "test_libcxx: the libc++ build wrote the release build's DIRS.KVL ($(wc -l <"$work/release/DIRS.KVL") lines)"
