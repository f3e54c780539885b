#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and fuzzes the formula engine
# for the given number of seconds (default 60). Exits non-zero when the fuzzer finds a
# crash, a sanitizer report or a broken invariant; the input is left in the build folder.
#   tools/fuzz.sh [SECONDS]
# MORLAINE_FUZZ_BUILD_DIR chooses another build folder than the preset's build/fuzz;
# MORLAINE_FUZZ_CMAKE_ARGS adds configure options (test.sh: -DMORLAINE_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${MORLAINE_FUZZ_BUILD_DIR:-build/fuzz}
jobs=${MORLAINE_FUZZ_BUILD_JOBS:-$(nproc)}

# shellcheck disable=SC2086 # the options are words
cmake --preset fuzz -B "$build" ${MORLAINE_FUZZ_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_formula

work=$build/fuzz-work
mkdir -p "$work/corpus" "$work/artifacts"
echo "fuzzing the formula engine for ${seconds}s (corpus $work/corpus)"
# New inputs go to the working corpus; the seeds in the source tree stay untouched.
"$build/tests/fuzz/fuzz_formula" \
  -max_total_time="$seconds" -max_len=320 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" tests/fuzz/corpus
