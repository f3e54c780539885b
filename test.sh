#!/usr/bin/env bash
# Installs what is missing, then runs every check of the project, each one workflow preset
# (CMakePresets.json) that a developer can run alone with `cmake --workflow --preset NAME`
# and that runs the same there as here, the tests' environment being in its test preset.
# What each one builds and tests: the preset table of docs/developers.md.
# MORLAINE_SOAK_SECONDS and MORLAINE_FUZZ_SECONDS lengthen the soak and the fuzzing run.
#
# The checks run in two lanes at once. The display lane runs release, then dev-gui: the
# presets with window tests, which run mostly one at a time and leave most processors idle.
# The other lane runs beside it at the lowest priority (idle scheduling), so that it takes
# the time the display lane leaves and slows its window tests as little as it can: first
# the dev-gui build (its configure and build presets), made while the release preset's
# window tests run, so that the dev-gui workflow finds it built; then every check without
# a window.
# Idle scheduling gives the lane nothing while other work keeps every processor busy, so
# whenever the display lane runs no test (it waits for the build made ahead, or it is done)
# the other lane runs at normal priority: then it shares the processors with that work
# instead of waiting for it to end.
# The other lane's output is in build/logs/NAME.log, printed after the display lane; a line
# tells when each of its steps ends. Every check runs; the run fails when any of them fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

display_lane=(release dev-gui)
other_lane=(tidy engine-asan portable tsan fuzz)
# Made ahead in the other lane: a display-lane preset's build.
ahead=dev-gui

# A workflow whose tests open windows, in a virtual X server when there is no display. The
# server keeps running when its last client leaves (-noreset): a reset then would cut off a
# test's client that connects while the server takes in the previous one's close.
with_display() {
  if [[ -z ${DISPLAY:-} ]]; then
    xvfb-run -a -s "-noreset -screen 0 1280x1024x24 +extension GLX" "$@"
  else
    "$@"
  fi
}

# timed LABEL COMMAND...: runs the command, then a line with the label, the result and the
# time; its status is the command's.
timed() {
  local label=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  if ((status == 0)); then
    echo "== $label passed in $((SECONDS - start)) s"
  else
    echo "== $label FAILED (status $status) in $((SECONDS - start)) s"
  fi
  return "$status"
}

build_ahead() {
  cmake --preset "$1" && cmake --build --preset "$1"
}

mkdir -p build/logs
built_ahead=build/logs/$ahead-build.done
rm -f "$built_ahead"
set -m # the other lane in a process group of its own, ended whole if this script is stopped
(
  # Idle scheduling: the lane runs only on a processor nothing else wants, and a window
  # test's process that wakes takes its processor back at once.
  chrt --idle -p 0 "$BASHPID"
  # A failed build here fails again, and is reported, in the workflow of its preset.
  timed "$ahead build (made ahead)" build_ahead "$ahead" >"build/logs/$ahead-build.log" 2>&1 || true
  touch "$built_ahead"
  tail -1 "build/logs/$ahead-build.log"
  failed=0
  for name in "${other_lane[@]}"; do
    timed "$name" cmake --workflow --preset "$name" >"build/logs/$name.log" 2>&1 || failed=1
    tail -1 "build/logs/$name.log"
  done
  exit "$failed"
) &
other_lane_pid=$!
set +m
stop_other_lane() { kill -- "-$other_lane_pid" 2>/dev/null || true; }
# other_lane_scheduling idle|other: the other lane and every process it started, however
# they are grouped, all their threads, under that policy, parents before their children;
# what they start afterwards inherits it. Three passes catch the processes started while the
# first went through the tree. Leaving idle scheduling takes privileges (root, or a nice
# limit that allows it): without them the lane stays idle.
other_lane_scheduling() {
  local pass pid pids
  for pass in 1 2 3; do
    pids=$other_lane_pid
    while [[ -n $pids ]]; do
      for pid in $pids; do
        chrt "--$1" --all-tasks -p 0 "$pid" >/dev/null 2>&1 || true
      done
      pids=$(pgrep -d ' ' -P "${pids// /,}" || true)
    done
  done
}
trap stop_other_lane EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failed=0
for name in "${display_lane[@]}"; do
  if [[ $name == "$ahead" ]]; then
    if [[ ! -e $built_ahead ]]; then
      other_lane_scheduling other
      while [[ ! -e $built_ahead ]] && kill -0 "$other_lane_pid" 2>/dev/null; do sleep 1; done
      other_lane_scheduling idle
    fi
  fi
  echo "== $name"
  timed "$name" with_display cmake --workflow --preset "$name" || failed=1
done

other_lane_scheduling other
wait "$other_lane_pid" || failed=1
trap - EXIT
for name in "$ahead-build" "${other_lane[@]}"; do
  echo "== the output of $name"
  cat "build/logs/$name.log"
done
if ((failed != 0)); then
  echo "== a check failed: see its FAILED line above" >&2
  exit 1
fi
echo "== every check passed"
