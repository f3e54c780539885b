#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build (GUI tests in
# a virtual X server when no display is set), the engine and plot under ASan and UBSan,
# and a short fuzzing run of the formula engine. The release tests include what a desktop
# gets: `cmake --install` into a temporary prefix checked by desktop-file-validate and
# appstreamcli, and the Debian package checked for its files, its dependencies and by
# lintian (tests/package).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)

echo "== release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
if [[ -z ${DISPLAY:-} ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
    ctest --preset release -j "$jobs"
else
  ctest --preset release -j "$jobs"
fi

echo "== engine and plot under ASan and UBSan"
cmake --preset dev -DMORLAINE_GUI=OFF -DMORLAINE_BENCH=OFF >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

if [[ -x tools/fuzz.sh ]]; then
  echo "== fuzzing the formula engine"
  tools/fuzz.sh "${MORLAINE_FUZZ_SECONDS:-60}"
fi
