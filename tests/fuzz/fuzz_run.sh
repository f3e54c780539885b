#!/usr/bin/env bash
# A fuzzing run of the formula engine, the fuzz preset's test fuzz_formula_run: fuzzes for
# MORLAINE_FUZZ_SECONDS seconds (default 60) and fails when the fuzzer finds a crash, a
# sanitizer report or a broken invariant; the input is left in WORK_DIR/artifacts.
#   fuzz_run.sh FUZZER SEED_CORPUS WORK_DIR
set -euo pipefail
fuzzer=$1
seeds=$2
work=$3
seconds=${MORLAINE_FUZZ_SECONDS:-60}

mkdir -p "$work/corpus" "$work/artifacts"
echo "fuzzing the formula engine for ${seconds}s (corpus $work/corpus)"
# New inputs go to the working corpus; the seeds in the source tree stay untouched.
"$fuzzer" \
  -max_total_time="$seconds" -max_len=320 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$seeds"
