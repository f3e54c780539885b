#!/usr/bin/env bash
# Installs what is missing, then runs every check of the project, each one workflow preset
# (CMakePresets.json) that a developer can run alone with `cmake --workflow --preset NAME`:
#   release      the release build and its tests (GUI tests in a virtual X server when no
#                display is set), the installed tree and the Debian package included
#                (tests/package)
#   tidy         clang-tidy on every source of the project (.clang-tidy)
#   engine-asan  the engine, plot and fields under ASan and UBSan
#   portable     the engine, plot and fields on the portable path (no x86 vector code)
#   dev-gui      the window tests and the soak (a minute of real X input) under ASan and UBSan
#   fuzz         the seed formulas and a minute of fuzzing of the formula engine
# Every one treats warnings as errors. MORLAINE_SOAK_SECONDS and MORLAINE_FUZZ_SECONDS
# lengthen the soak and the fuzzing run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
# Leaks of the libraries under the window, if any, are named in tests/lsan.supp; the
# program's own never are.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# A workflow whose tests open windows, in a virtual X server when there is no display.
with_display() {
  if [[ -z ${DISPLAY:-} ]]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
  else
    "$@"
  fi
}

for stage in release tidy engine-asan portable dev-gui fuzz; do
  echo "== $stage"
  case $stage in
  release | dev-gui) with_display cmake --workflow --preset "$stage" ;;
  *) cmake --workflow --preset "$stage" ;;
  esac
done
