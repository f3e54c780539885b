#!/usr/bin/env bash
# Installs what is missing, then runs every check of the project, each one workflow preset
# (CMakePresets.json) that a developer can run alone with `cmake --workflow --preset NAME`
# and that runs the same there as here, the tests' environment being in its test preset.
# What each one builds and tests: the preset table of docs/developers.md.
# MORLAINE_SOAK_SECONDS and MORLAINE_FUZZ_SECONDS lengthen the soak and the fuzzing run.
#
# The checks run in two lanes at once. The display lane (release, then dev-gui) holds the
# window tests, which run one at a time and leave most of the processors idle; the other
# lane (every check without a window) runs beside it at the lowest priority (nice 19), so
# that it takes the time the display lane leaves and slows its window tests as little as
# possible. The other lane's stages write their output to build/logs/STAGE.log, printed
# after the display lane; a line tells when each of them ends. The run fails when any stage fails; every stage runs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

display_lane=(release dev-gui)
other_lane=(tidy engine-asan portable tsan fuzz)

# A workflow whose tests open windows, in a virtual X server when there is no display.
with_display() {
  if [[ -z ${DISPLAY:-} ]]; then
    xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
  else
    "$@"
  fi
}

# stage NAME [COMMAND...]: runs the workflow preset NAME (through COMMAND when given) and
# reports its result and time; its status is the workflow's.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" cmake --workflow --preset "$name" || status=$?
  if ((status == 0)); then
    echo "== $name passed in $((SECONDS - start)) s"
  else
    echo "== $name FAILED (status $status) in $((SECONDS - start)) s"
  fi
  return "$status"
}

mkdir -p build/logs
set -m # the other lane in a process group of its own, ended whole if this script is stopped
(
  renice -n 19 -p "$BASHPID" >/dev/null
  failed=0
  for name in "${other_lane[@]}"; do
    stage "$name" >"build/logs/$name.log" 2>&1 || failed=1
    tail -1 "build/logs/$name.log"
  done
  exit "$failed"
) &
other_lane_pid=$!
set +m
trap 'kill -- "-$other_lane_pid" 2>/dev/null || true' EXIT INT TERM

failed=0
for name in "${display_lane[@]}"; do
  echo "== $name"
  stage "$name" with_display || failed=1
done

wait "$other_lane_pid" || failed=1
trap - EXIT INT TERM
for name in "${other_lane[@]}"; do
  echo "== $name: its output"
  cat "build/logs/$name.log"
done
if ((failed != 0)); then
  echo "== a stage failed: see its FAILED line above" >&2
  exit 1
fi
echo "== every stage passed"
