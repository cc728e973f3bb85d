#!/usr/bin/env bash
# Times kvl against two floors (the least any lister must do, and the least
# a program of kvl's shape must do), `ls -l` and `find` on directories of
# 1,000, 10,000 and 100,000 entries, and on a listing of one 1 GiB line, and
# prints a table of median wall times, their ratios and peak resident
# memory. bench/README.md tells the method.
#
#   bench/run.sh            # 21 timed rounds per directory (105 at 1,000 entries)
#   KVL_BENCH_RUNS=41 bench/run.sh
#
# Run by hand: timings depend on the machine and are no pass/fail check.
# Needs a C compiler and GNU time (installed with apt-get when missing), and
# about 2 GiB free under /tmp.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${KVL_BENCH_RUNS:-21}
sizes=(1000 10000 100000)

# -- tools ------------------------------------------------------------------
source "$root/scripts/jobs.sh"
"$root/scripts/setup.sh" bench

# -- the release build, and the two helpers of the benchmark -----------------
echo "Building the release preset"
(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target kvl kvlcmd -j"$KVL_JOBS" >/dev/null)
kvl=$root/build/release/kvl
kvlcmd=$root/build/release/kvlcmd

scratch=$(mktemp -d /tmp/kvl-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/cwd"  # kvl writes DIRS.LST and DIRS.KVL into its current directory
cc=${CC:-cc}
for tool in floor shape pairs; do
  "$cc" -O2 -Wall -Wextra -Werror -o "$scratch/$tool" "$root/bench/$tool.c"
done
floor=$scratch/floor
shape=$scratch/shape
pairs=$scratch/pairs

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
# peak_kib COMMAND...: the maximum resident set size that GNU time reports.
peak_kib() {  # kvl's status 3 (a list of the first 1000 entries) is a finished run
  { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } |
    awk -F': ' '/Maximum resident set size/ { print $2 }'
}
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
two_places() { awk -v r="$1" 'BEGIN { printf "%.2f", r }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# check WHAT VALUE LIMIT: one line saying whether VALUE <= LIMIT.
check() {
  awk -v what="$1" -v v="$2" -v limit="$3" \
    'BEGIN { printf "%s %s (target <= %s) %s\n", what, v, limit, (v <= limit ? "met" : "NOT met") }'
}

cd "$scratch/cwd"
rows=()
checks=()
for n in "${sizes[@]}"; do
  dir=$scratch/d$n
  rounds=$runs
  ((n > 1000)) || rounds=$((runs * 5))  # cheap rounds, the noisiest medians
  echo "Timing $n entries ($rounds rounds)"
  # kvl ends with status 3 where the list holds only the first 1000
  # entries of a longer listing: a finished run all the same.
  kvl_status=0
  "$kvl" "$dir" >/dev/null 2>&1 || kvl_status=$?
  if ((kvl_status != 0 && kvl_status != 3)); then
    echo "kvl $dir ended with status $kvl_status" >&2
    exit 1
  fi
  # One round runs each command once, in turn; medians of $rounds rounds.
  "$pairs" "$rounds" 3 status=$kvl_status "$kvl" "$dir" -- "$floor" "$dir" floor.lst -- "$shape" "$floor" "$dir" \
    -- ls -l "$dir" -- find "$dir" -maxdepth 1 -printf '%s %t %f\n' >"$scratch/t$n.txt"
  load=$(cut -d' ' -f1 /proc/loadavg)  # the one-minute load as the rounds end
  {
    read -r kvl_s _ _
    read -r floor_s _ to_floor
    read -r shape_s _ to_shape
    read -r ls_s _ to_ls
    read -r find_s _ to_find
  } <"$scratch/t$n.txt"

  # GNU time sees kvl's child only as the kernel folds it in (the larger of
  # the two), so each program is also measured alone: kvlcmd writing the
  # listing, and kvl with an interpreter that only links that listing in.
  run_kib=$(peak_kib "$kvl" "$dir")
  cmd_kib=$(peak_kib "$kvlcmd" /C "DIR $dir >DIRS.LST")
  mv DIRS.LST "$scratch/d$n.lst"
  printf '#!/bin/sh\nexec ln -f "%s" DIRS.LST\n' "$scratch/d$n.lst" >"$scratch/d$n-interpreter"
  chmod +x "$scratch/d$n-interpreter"
  own_kib=$(COMSPEC=$scratch/d$n-interpreter peak_kib "$kvl" "$dir")

  to_floor=$(two_places "$to_floor")
  to_shape=$(two_places "$to_shape")
  to_ls=$(two_places "$to_ls")
  to_find=$(two_places "$to_find")
  rows+=("| $n | $(ms "$kvl_s") | $(ms "$floor_s") | $(ms "$shape_s") | $(ms "$ls_s") | $(ms "$find_s") | $to_floor | $to_shape | $to_ls | $to_find | $(mib "$run_kib") | $(mib "$cmd_kib") | $(mib "$own_kib") | $load |")
  case $n in
    100000) checks+=("$(check "$n entries: kvl/shape" "$to_shape" 1.0)") ;;
    *) checks+=("$(check "$n entries: kvl/shape" "$to_shape" 1.10)") ;;
  esac
  case $n in
    1000) checks+=("$(check "$n entries: kvl/floor" "$to_floor" 1.6)") ;;
    10000) checks+=("$(check "$n entries: kvl/floor" "$to_floor" 1.5)"
                    "$(check "$n entries: kvl/ls" "$to_ls" 0.6)") ;;
    100000) checks+=("$(check "$n entries: kvl/floor" "$to_floor" 1.2)") ;;
  esac
  if ((n == 100000)); then
    peak=$(printf '%s\n' "$run_kib" "$cmd_kib" "$own_kib" | sort -n | tail -1)
    checks+=("$(check "$n entries: peak RSS MiB" "$(mib "$peak")" 16)")
  fi
done

echo "Timing the 1 GiB line"
export COMSPEC=$scratch/line-interpreter
"$pairs" 3 1 "$kvl" "$scratch/d1000" >"$scratch/line.txt"
read -r line_s _ <"$scratch/line.txt"
line_kib=$(peak_kib "$kvl" "$scratch/d1000")
unset COMSPEC
rows+=("| one 1 GiB line | $(ms "$line_s") | | | | | | | | | $(mib "$line_kib") | | | $(cut -d' ' -f1 /proc/loadavg) |")
checks+=("$(check "1 GiB line: peak RSS MiB" "$(mib "$line_kib")" 8)")

# -- the table ------------------------------------------------------------------
echo
echo "Median wall time in ms of $runs interleaved rounds ($((runs * 5)) at 1000 entries, 3 for the 1 GiB line);"
echo "each ratio the median of the rounds' ratios, both commands timed in the same round; peak resident memory in MiB"
echo "(kvl run: kvl with kvlcmd as its child; kvlcmd: the listing alone; kvl alone: its interpreter only links the listing in);"
echo "load: the one-minute load average as each size's rounds ended."
echo
echo "| listing | kvl | floor | shape | ls -l | find | kvl/floor | kvl/shape | kvl/ls | kvl/find | RSS kvl run | RSS kvlcmd | RSS kvl alone | load |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
echo
printf '%s\n' "${checks[@]}"
echo
echo "Machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory," \
  "$(uname -sr), /tmp on $(df -T /tmp | awk 'NR == 2 { print $2 }'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
