#!/usr/bin/env bash
# Times kvl on inputs whose cost once grew with the square of their size,
# each beside the input it should cost as much as:
# - a 50 MB listing of LF-ended lines, against one 50 MB line (an LF ends
#   no entry, so both are one long line to the reader);
# - a target path with a tail of 512 KB of "/", against one of 512 KB of
#   "A" (both are refused once past the longest full path).
# Prints the median wall time of each over a few rounds.
#
#   bench/inputs.sh                         # the release build
#   KVL=/path/to/kvl bench/inputs.sh        # another kvl (kvlcmd beside it)
#   KVL_BENCH_RUNS=9 bench/inputs.sh
#
# Run by hand: timings depend on the machine and are no pass/fail check.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${KVL_BENCH_RUNS:-5}
if [[ -z ${KVL:-} ]]; then
  source "$root/scripts/jobs.sh"
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target kvl kvlcmd -j"$KVL_JOBS" >/dev/null)
  KVL=$root/build/release/kvl
fi

scratch=$(mktemp -d /tmp/kvl-inputs.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/cwd"

# The listings, real bytes: 50 MB of 40-byte lines ended by LF, and the same
# size in one line. The interpreter named by COMSPEC only links one into
# place, so that the timing is about kvl.
head -c 52428800 /dev/zero | tr '\0' A >"$scratch/line.lst"
head -c 52428800 < <(yes 'NEWS     TXT      4096 05-17-94   9:03a') >"$scratch/lf.lst"
for kind in line lf; do
  printf '#!/bin/sh\nexec ln -f "%s" DIRS.LST\n' "$scratch/$kind.lst" >"$scratch/$kind-interpreter"
  chmod +x "$scratch/$kind-interpreter"
done
# One argument is at most 128 KiB: four of them, joined by blanks.
slashes=$(head -c 131000 /dev/zero | tr '\0' /)
letters=$(head -c 131000 /dev/zero | tr '\0' A)

# median_s COMMAND...: the median wall time of $runs runs, in seconds.
median_s() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

cd "$scratch/cwd"
printf '%-44s %10s\n' "input" "median s"
for kind in line lf; do
  what="50 MB listing, $([[ $kind == line ]] && echo 'one line' || echo 'LF-ended lines')"
  printf '%-44s %10s\n' "$what" "$(COMSPEC=$scratch/$kind-interpreter median_s "$KVL" "$scratch")"
done
printf '%-44s %10s\n' "target with a tail of 512 KB of A" \
  "$(median_s "$KVL" "C:\\X$letters" "$letters" "$letters" "$letters")"
printf '%-44s %10s\n' "target with a tail of 512 KB of /" \
  "$(median_s "$KVL" "C:\\X$slashes" "$slashes" "$slashes" "$slashes")"
