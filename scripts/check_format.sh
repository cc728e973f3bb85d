#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format; prints each place that
# differs and fails if there is one. `clang-format -i` on a file fixes it.
#
# The sources are formatted by clang-format 14 (Debian 12's); other versions
# format some constructs differently, so the check runs with 14 only and
# says so when it finds another. KVL_CLANG_FORMAT names the program to use,
# by default clang-format-14 when installed, else clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

needed=14
scripts/setup.sh format
if [[ -z ${KVL_CLANG_FORMAT:-} ]]; then
  KVL_CLANG_FORMAT=clang-format
  command -v clang-format-$needed >/dev/null && KVL_CLANG_FORMAT=clang-format-$needed
fi
if ! command -v "$KVL_CLANG_FORMAT" >/dev/null; then
  echo "check_format: no $KVL_CLANG_FORMAT to run; install clang-format $needed" >&2
  exit 1
fi
version=$("$KVL_CLANG_FORMAT" --version | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p')
if [[ $version != "$needed" ]]; then
  echo "check_format: the sources are formatted by clang-format $needed, but" \
    "$KVL_CLANG_FORMAT is version ${version:-unknown} ($("$KVL_CLANG_FORMAT" --version));" \
    "install clang-format $needed and name it in KVL_CLANG_FORMAT" >&2
  exit 1
fi
mapfile -t files < <(find src tests fuzz -name '*.h' -o -name '*.cpp' | sort)
"$KVL_CLANG_FORMAT" --dry-run -Werror "${files[@]}"
echo "check_format: ${#files[@]} files follow .clang-format (clang-format $needed)"
