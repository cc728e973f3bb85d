#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each one for a bounded
# time (KVL_FUZZ_SECONDS, default 30, at most 60) on a copy of its seed
# corpus, so the committed corpus never grows here. Any finding fails: the
# input that found it is kept under build/fuzz/artifacts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${KVL_FUZZ_SECONDS:-30}
if ((seconds > 60)); then seconds=60; fi
build="$top/build/fuzz"

source "$top/scripts/jobs.sh"
"$top/scripts/setup.sh" fuzz
cd "$top"
cmake --preset fuzz >/dev/null

targets=()
for corpus in "$top"/fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done
cmake --build --preset fuzz -j"$KVL_JOBS" --target "${targets[@]/%/_fuzz}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"

# The targets run side by side; each writes its own log.
declare -A pids
for name in "${targets[@]}"; do
  mkdir "$work/$name"
  cp -R "$top/fuzz/corpus/$name/." "$work/$name/"
  (cd "$work" && exec "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
     "$work/$name" >"$work/$name.log" 2>&1) &
  pids[$name]=$!
done

failed=0
for name in "${targets[@]}"; do
  if wait "${pids[$name]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    size=$(find "$work/$name" -type f | wc -l)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/$name.log" | tail -n 1)
    echo "fuzz $name: ${runs:-?} runs in ${seconds}s, ${cov:-no coverage}, corpus $(find "$top/fuzz/corpus/$name" -type f | wc -l) -> $size, no finding"
  else
    failed=1
    echo "fuzz $name: FINDING"
    tail -n 60 "$work/$name.log"
  fi
done
exit "$failed"
