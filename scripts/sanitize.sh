#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset) and runs it; any report,
# leaks included, fails the test it is in.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/jobs.sh
scripts/setup.sh linux
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$KVL_JOBS"
ctest --preset asan -j"$KVL_JOBS"
