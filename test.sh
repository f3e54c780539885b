#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build (GUI tests in
# a virtual X server when no display is set), the engine and plot under ASan and UBSan,
# the window tests and a minute of real X input (the soak) under ASan and UBSan, and a
# short fuzzing run of the formula engine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)

echo "== release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
if [[ -z ${DISPLAY:-} ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
    ctest --preset release -j "$jobs" -LE soak
else
  ctest --preset release -j "$jobs" -LE soak
fi

echo "== engine and plot under ASan and UBSan"
cmake --preset dev -DMORLAINE_GUI=OFF -DMORLAINE_BENCH=OFF >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

echo "== the window tests and the soak under ASan and UBSan"
cmake --preset dev-gui -DMORLAINE_SOAK_SECONDS="${MORLAINE_SOAK_SECONDS:-60}" >/dev/null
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
  tools/fuzz.sh "${MORLAINE_FUZZ_SECONDS:-60}"
fi
