#!/bin/sh
# Runs one fuzz target for a while from its seeds and says how many inputs it tried.
# usage: run_fuzz.sh TARGET SECONDS SEEDS WORK [DICT|-] [MAX_LEN|-]
#   WORK/corpus/NAME   the inputs the target found interesting, kept from run to run
#   WORK/findings/     inputs that failed, as NAME-crash-..., NAME-timeout-...; WORK/NAME.log the run
# The targets' own standard output (the readers' messages) is closed; findings print on stderr.
# FUZZ_SECONDS in the environment overrides SECONDS.  The exit status is the target's.
# The targets that read files write every input to one in the temporary folder: that is kept in
# memory (/dev/shm, or FUZZ_TMPDIR), where they run some sixty times faster than on a disk.
set -eu
if [ -z "${FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then FUZZ_TMPDIR=/dev/shm; fi
if [ -n "${FUZZ_TMPDIR:-}" ]; then export TMPDIR="$FUZZ_TMPDIR"; fi
target=$1
seconds=${FUZZ_SECONDS:-$2}
seeds=$3
work=$4
dict=${5:-}
max_len=${6:-}
[ "$dict" = - ] && dict=""
[ "$max_len" = - ] && max_len=""
name=$(basename "$target")
mkdir -p "$work/corpus/$name" "$work/findings"
log="$work/$name.log"
set -- -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=1 \
  -artifact_prefix="$work/findings/$name-"
if [ -n "$dict" ]; then set -- "$@" -dict="$dict"; fi
if [ -n "$max_len" ]; then set -- "$@" -max_len="$max_len"; fi
status=0
"$target" "$@" "$work/corpus/$name" "$seeds" >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
[ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
if [ "$status" -eq 0 ]; then
  echo "$name: ${runs:-?} runs in $seconds s without a finding"
else
  echo "$name: FINDING after ${runs:-?} runs (exit status $status); the input is in $work/findings/, the log in $log"
  tail -n 40 "$log"
fi
exit "$status"
