# Sourced by the scripts: KVL_JOBS, how many jobs a build or a test run
# starts at once. By default the CPUs, at most 8, so that a script leaves
# a shared machine room; set KVL_JOBS to choose.
kvl_cpus=$(nproc)
KVL_JOBS=${KVL_JOBS:-$((kvl_cpus < 8 ? kvl_cpus : 8))}
if ! [[ $KVL_JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "KVL_JOBS must be a whole number of at least 1, not '$KVL_JOBS'" >&2
  exit 2
fi
export KVL_JOBS
