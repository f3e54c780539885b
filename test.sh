#!/usr/bin/env bash
# Installs what is missing, then runs every check of the project, each one workflow preset
# (CMakePresets.json) that a developer can run alone with `cmake --workflow --preset NAME`
# and that runs the same there as here, the tests' environment being in its test preset.
# What each one builds and tests: the preset table of docs/developers.md.
# MORLAINE_SOAK_SECONDS and MORLAINE_FUZZ_SECONDS lengthen the soak and the fuzzing run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# A workflow whose tests open windows, in a virtual X server when there is no display.
with_display() {
  if [[ -z ${DISPLAY:-} ]]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
  else
    "$@"
  fi
}

for stage in release tidy engine-asan portable tsan dev-gui fuzz; do
  echo "== $stage"
  case $stage in
  release | dev-gui) with_display cmake --workflow --preset "$stage" ;;
  *) cmake --workflow --preset "$stage" ;;
  esac
done
