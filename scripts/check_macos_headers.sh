#!/usr/bin/env bash
# Compiles every POSIX and shared source against the macOS C library's
# headers, with zig's clang and libc++ (KVL_ZIG names the zig program, by
# default zig on PATH), so that a Linux-only name in the POSIX host shows
# before a macOS build meets it. The terminfo back end is left out: zig
# ships no curses headers.
#
# Run by hand: Debian packages no zig, so neither setup.sh nor CI installs
# one.
set -euo pipefail
cd "$(dirname "$0")/.."

zig=${KVL_ZIG:-zig}
if ! command -v "$zig" >/dev/null; then
  echo "check_macos_headers: no $zig to run; name a zig program in KVL_ZIG" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZIG_GLOBAL_CACHE_DIR=$work/cache ZIG_LOCAL_CACHE_DIR=$work/cache
mapfile -t files < <(find src -name '*.cpp' -not -path '*/windows/*' -not -name 'windows_*' \
  -not -path 'src/platform/dos/*' -not -path 'src/console/dos/*' |
  xargs grep -L -e '<curses.h>' -e '<term.h>' | sort)
failed=0
for file in "${files[@]}"; do
  if ! "$zig" c++ -target x86_64-macos -std=c++20 -Isrc -Wall -Wextra -Werror \
       -c -o "$work/object.o" "$file"; then
    failed=1
  fi
done
((failed == 0)) || exit 1
echo "check_macos_headers: ${#files[@]} files compile against the macOS headers"
