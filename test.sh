#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build (GUI tests in
# a virtual X server when no display is set), clang-tidy on the project's sources, the
# engine and plot under ASan and UBSan, the fast sampler and the renderer on the portable
# path, the window tests and a minute of real X input (the soak) under ASan and UBSan, and a
# short fuzzing run of the formula engine. Every build treats warnings as errors.
# The release tests include what a desktop gets: `cmake --install` into a temporary prefix
# checked by desktop-file-validate and appstreamcli, and the Debian package checked for its
# files, its dependencies and by lintian (tests/package).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)

echo "== release build and tests"
cmake --preset release -DMORLAINE_WERROR=ON >/dev/null
cmake --build --preset release -j "$jobs"
if [[ -z ${DISPLAY:-} ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
    ctest --preset release -j "$jobs" -LE soak
else
  ctest --preset release -j "$jobs" -LE soak
fi

echo "== clang-tidy on the project's sources (.clang-tidy)"
mapfile -t tidy_sources < <(find src tools bench tests -name '*.cpp' -not -path 'tests/fuzz/*' | sort)
run-clang-tidy-14 -p build/release -quiet -j "$jobs" "${tidy_sources[@]/#/$PWD/}" >build/release/clang-tidy.log 2>&1 ||
  { grep -E 'error:|warning:' build/release/clang-tidy.log; exit 1; }

echo "== engine and plot under ASan and UBSan"
cmake --preset dev -DMORLAINE_GUI=OFF -DMORLAINE_BENCH=OFF -DMORLAINE_WERROR=ON >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

echo "== the fast sampler's and the renderer's differential tests on the portable path (no x86 vector code)"
cmake -S . -B build/portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORLAINE_PORTABLE=ON \
  -DMORLAINE_BENCH=OFF -DMORLAINE_WERROR=ON >/dev/null
cmake --build build/portable -j "$jobs" --target test_fast_sampler test_frame_stream
build/portable/tests/fast/test_fast_sampler
build/portable/tests/render/test_frame_stream

echo "== the window tests and the soak under ASan and UBSan"
cmake --preset dev-gui -DMORLAINE_WERROR=ON -DMORLAINE_SOAK_SECONDS="${MORLAINE_SOAK_SECONDS:-60}" >/dev/null
cmake --build --preset dev-gui -j "$jobs"
# Leaks of the libraries under the window, if any, are named in tests/lsan.supp; the
# program's own never are.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
if [[ -z ${DISPLAY:-} ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
    ctest --preset dev-gui -j "$jobs"
else
  ctest --preset dev-gui -j "$jobs"
fi

if [[ -x tools/fuzz.sh ]]; then
  echo "== fuzzing the formula engine"
  MORLAINE_FUZZ_CMAKE_ARGS=-DMORLAINE_WERROR=ON tools/fuzz.sh "${MORLAINE_FUZZ_SECONDS:-60}"
fi
