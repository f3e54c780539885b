#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build (GUI tests in
# a virtual X server when no display is set), clang-tidy on the project's sources, the
# engine and plot under ASan and UBSan, the fast sampler on the portable path, and a short
# fuzzing run of the formula engine. Every build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)

echo "== release build and tests"
cmake --preset release -DMORLAINE_WERROR=ON >/dev/null
cmake --build --preset release -j "$jobs"
if [[ -z ${DISPLAY:-} ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
    ctest --preset release -j "$jobs"
else
  ctest --preset release -j "$jobs"
fi

echo "== clang-tidy on the project's sources (.clang-tidy)"
# The engine, the plot model, their tests, tools and benchmarks (the window's folders are
# to join once checked clean).
mapfile -t tidy_sources < <(find src/engine src/plot tools bench tests/engine tests/fast \
  tests/plot -name '*.cpp' | sort)
run-clang-tidy-14 -p build/release -quiet -j "$jobs" "${tidy_sources[@]/#/$PWD/}" >build/release/clang-tidy.log 2>&1 ||
  { grep -E 'error:|warning:' build/release/clang-tidy.log; exit 1; }

echo "== engine and plot under ASan and UBSan"
cmake --preset dev -DMORLAINE_GUI=OFF -DMORLAINE_BENCH=OFF -DMORLAINE_WERROR=ON >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

echo "== the fast sampler's differential test on the portable path (no x86 vector code)"
cmake -S . -B build/portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORLAINE_PORTABLE=ON \
  -DMORLAINE_GUI=OFF -DMORLAINE_BENCH=OFF -DMORLAINE_WERROR=ON >/dev/null
cmake --build build/portable -j "$jobs" --target test_fast_sampler
build/portable/tests/fast/test_fast_sampler

if [[ -x tools/fuzz.sh ]]; then
  echo "== fuzzing the formula engine"
  MORLAINE_FUZZ_CMAKE_ARGS=-DMORLAINE_WERROR=ON tools/fuzz.sh "${MORLAINE_FUZZ_SECONDS:-60}"
fi
