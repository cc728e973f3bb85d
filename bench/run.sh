#!/usr/bin/env bash
# Times kvl against `ls -l` and `find` on directories of 1,000, 10,000 and
# 100,000 entries, and on a listing of one 1 GiB line, and prints a table of
# median wall times, their ratios and peak resident memory.
#
#   bench/run.sh            # 10 timed runs per command
#   KVL_BENCH_RUNS=30 bench/run.sh
#
# Run by hand: timings depend on the machine and are no pass/fail check.
# Needs hyperfine and GNU time (installed with apt-get when missing), and
# about 2 GiB free under /tmp.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/bench
runs=${KVL_BENCH_RUNS:-10}
sizes=(1000 10000 100000)

# -- tools ------------------------------------------------------------------
"$root/scripts/setup.sh" hyperfine time

# -- a release build of its own ---------------------------------------------
echo "Building a release build in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKVL_TESTS=OFF >/dev/null
cmake --build "$build" --target kvl kvlcmd -j"$(nproc)" >/dev/null
kvl=$build/kvl
kvlcmd=$build/kvlcmd

scratch=$(mktemp -d /tmp/kvl-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/cwd"  # kvl writes DIRS.LST and DIRS.KVL into its current directory

# -- test directories ---------------------------------------------------------
# make_directory DIR COUNT: COUNT entries, one in ten of each kind: the five
# listed types in mixed case, two kinds of other files, subdirectories (half
# of them named like an archive), long names and hidden names.
names() {  # names FORMAT FIRST STEP COUNT
  (($2 < $4)) && seq -f "$1" "$2" "$3" $(($4 - 1))
  return 0
}
make_kind() {  # make_kind DIR SIZE FORMAT FIRST STEP COUNT
  local dir=$1 size=$2
  shift 2
  names "$@" | (cd "$dir" && xargs -r -d '\n' truncate -s "$size")
}
make_directory() {
  local dir=$1 count=$2
  mkdir "$dir"
  make_kind "$dir" 1234 'a%07g.arj' 0 10 "$count"
  make_kind "$dir" 23456 'L%07g.Lzh' 1 10 "$count"
  make_kind "$dir" 345678 'Z%07g.ZIP' 2 10 "$count"
  make_kind "$dir" 4567 'g%07g.gIf' 3 10 "$count"
  make_kind "$dir" 100 'T%07g.txt' 4 10 "$count"
  make_kind "$dir" 0 'o%07g.Doc' 5 10 "$count"
  make_kind "$dir" 999 'N%07g' 6 10 "$count"
  names 'D%07g' 7 20 "$count" | (cd "$dir" && xargs -r -d '\n' mkdir)
  names 's%07g.Zip' 17 20 "$count" | (cd "$dir" && xargs -r -d '\n' mkdir)
  make_kind "$dir" 42 'A long file name %07g.txt' 8 10 "$count"
  make_kind "$dir" 42 '.hidden%07g.zip' 9 10 "$count"
}

for n in "${sizes[@]}"; do
  echo "Creating $n entries"
  make_directory "$scratch/d$n" "$n"
done

# The listing of one 1 GiB line without CR, real bytes. The interpreter named
# by COMSPEC only links it into place, so that the timing is about kvl.
echo "Creating the 1 GiB line"
head -c 1073741824 /dev/zero | tr '\0' A >"$scratch/line.lst"
cat >"$scratch/line-interpreter" <<EOF
#!/bin/sh
exec ln -f "$scratch/line.lst" DIRS.LST
EOF
chmod +x "$scratch/line-interpreter"

# -- measuring ----------------------------------------------------------------
# median_of CSV ROW: the median (seconds) of the ROW-th command of a
# hyperfine CSV; counted from the end, as a command may hold commas.
median_of() { awk -F, -v row="$2" 'NR == row + 1 { print $(NF - 4) }' "$1"; }
# peak_kib COMMAND...: the maximum resident set size that GNU time reports.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

cd "$scratch/cwd"
rows=()
checks=()
for n in "${sizes[@]}"; do
  dir=$scratch/d$n
  echo "Timing $n entries"
  hyperfine -N --style basic --warmup 3 --runs "$runs" --output null \
    --export-csv "$scratch/t$n.csv" \
    "$kvl $dir" "ls -l $dir" "find $dir -maxdepth 1 -printf '%s %t %f\n'" >/dev/null
  kvl_s=$(median_of "$scratch/t$n.csv" 1)
  ls_s=$(median_of "$scratch/t$n.csv" 2)
  find_s=$(median_of "$scratch/t$n.csv" 3)

  # GNU time sees kvl's child only as the kernel folds it in (the larger of
  # the two), so each program is also measured alone: kvlcmd writing the
  # listing, and kvl with an interpreter that only links that listing in.
  run_kib=$(peak_kib "$kvl" "$dir")
  cmd_kib=$(peak_kib "$kvlcmd" /C "DIR $dir >DIRS.LST")
  mv DIRS.LST "$scratch/d$n.lst"
  printf '#!/bin/sh\nexec ln -f "%s" DIRS.LST\n' "$scratch/d$n.lst" >"$scratch/d$n-interpreter"
  chmod +x "$scratch/d$n-interpreter"
  own_kib=$(COMSPEC=$scratch/d$n-interpreter peak_kib "$kvl" "$dir")

  rows+=("| $n | $(ms "$kvl_s") | $(ms "$ls_s") | $(ms "$find_s") | $(ratio "$kvl_s" "$ls_s") | $(ratio "$kvl_s" "$find_s") | $(mib "$run_kib") | $(mib "$cmd_kib") | $(mib "$own_kib") |")
  if ((n >= 10000)); then
    checks+=("$(awk -v n="$n" -v a="$(ratio "$kvl_s" "$ls_s")" -v b="$(ratio "$kvl_s" "$find_s")" 'BEGIN {
      printf "%s entries: kvl/ls %s (target <= 1.0) %s, kvl/find %s (target <= 1.3) %s",
        n, a, (a <= 1.0 ? "met" : "NOT met"), b, (b <= 1.3 ? "met" : "NOT met") }')")
  fi
  if ((n == 100000)); then
    checks+=("$(awk -v k="$run_kib" -v c="$cmd_kib" -v o="$own_kib" 'BEGIN { m = k; if (c > m) m = c; if (o > m) m = o
      printf "100000 entries: peak RSS %.1f MiB (target <= 16) %s", m / 1024, (m <= 16384 ? "met" : "NOT met") }')")
  fi
done

echo "Timing the 1 GiB line"
export COMSPEC=$scratch/line-interpreter
hyperfine -N --style basic --warmup 1 --runs 3 --output null \
  --export-csv "$scratch/line.csv" "$kvl $scratch/d1000" >/dev/null
line_s=$(median_of "$scratch/line.csv" 1)
line_kib=$(peak_kib "$kvl" "$scratch/d1000")
unset COMSPEC
rows+=("| one 1 GiB line | $(ms "$line_s") | | | | | $(mib "$line_kib") | | |")
checks+=("$(awk -v k="$line_kib" 'BEGIN {
  printf "1 GiB line: peak RSS %.1f MiB (target <= 8) %s", k / 1024, (k <= 8192 ? "met" : "NOT met") }')")

# -- the table ------------------------------------------------------------------
echo
echo "Median wall time in ms of $runs runs (3 for the 1 GiB line); peak resident memory in MiB"
echo "(kvl run: kvl with kvlcmd as its child; kvlcmd: the listing alone; kvl alone: its interpreter only links the listing in)."
echo
echo "| listing | kvl | ls -l | find | kvl/ls | kvl/find | RSS kvl run | RSS kvlcmd | RSS kvl alone |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
echo
printf '%s\n' "${checks[@]}"
echo
echo "Machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory," \
  "$(uname -sr), /tmp on $(df -T /tmp | awk 'NR == 2 { print $2 }')"
