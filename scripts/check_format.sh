#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format; prints each place that
# differs and fails if there is one. `clang-format -i` on a file fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
mapfile -t files < <(find src tests fuzz -name '*.h' -o -name '*.cpp' | sort)
clang-format --dry-run -Werror "${files[@]}"
echo "check_format: ${#files[@]} files follow .clang-format"
