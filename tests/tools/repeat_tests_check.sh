#!/usr/bin/env bash
# repeat_tests_check.sh TOOL: the tests' repeater (tools/repeat-tests.sh) on a scratch ctest
# project of a test that passes, one that fails, one that times out and one that sleeps.
# Checked: each red round lists its failures with their kind; the summary names which test
# failed in which rounds; the exit status is 1 when a round failed, 0 when all passed, 2 on
# a usage error; -x stops at the first red round; and a tool stopped in the middle of a
# round leaves none of that round's tests running.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(scratch NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME hangs COMMAND sleep 30)
set_tests_properties(hangs PROPERTIES TIMEOUT 1)
add_test(NAME sleeps COMMAND sh -c "echo $$ >${CMAKE_BINARY_DIR}/sleeper.pid; exec sleep 300")
EOF
cmake -S "$work" -B "$work/build" >/dev/null
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# run NAME ARGS...: the tool's output in $work/NAME.out, its status in $status.
run() {
  local name=$1
  shift
  status=0
  DISPLAY=:scratch "$tool" -d "$work/build" -k 1 -b 1 -o "$work/$name" "$@" >"$work/$name.out" 2>&1 ||
    status=$?
}
expect() { # expect NAME PATTERN: a line of the output matches
  grep -qE -- "$2" "$work/$1.out" || fail "$1: no line matching '$2' in: $(cat "$work/$1.out")"
}

run red -n 2 -- -E sleeps
((status == 1)) || fail "red: status $status, expected 1"
expect red '^round 1: FAILED in [0-9]+ s \(33% tests passed, 2 tests failed out of 3\)'
expect red '^  fails \(Failed\)$'
expect red '^  hangs \(Timeout\)$'
expect red '^repeat-tests: 0 of 2 rounds passed'
expect red '^  fails failed in 2 round\(s\): 1 2$'
expect red '^  hangs failed in 2 round\(s\): 1 2$'
[[ -s $work/red/round-2.log ]] || fail "red: no log of round 2"

run green -n 2 -- -R passes
((status == 0)) || fail "green: status $status, expected 0"
expect green '^round 2: passed in [0-9]+ s \(100% tests passed, 0 tests failed out of 1\)'
expect green '^repeat-tests: 2 of 2 rounds passed'

run first -n 3 -x -- -R fails
((status == 1)) || fail "first: status $status, expected 1"
expect first '^repeat-tests: 0 of 1 rounds passed'
grep -q '^round 2' "$work/first.out" && fail "first: a round after the first red one"

run usage -n many
((status == 2)) || fail "usage: status $status, expected 2"

# Stopped in the middle of a round: the sleeping test ends with it.
# The tool leads a process group of its own, which is ended whole at the end of the check
# whatever the tool left.
DISPLAY=:scratch setsid "$tool" -d "$work/build" -k 1 -b 1 -o "$work/stopped" -- -R sleeps \
  >"$work/stopped.out" 2>&1 &
tool_pid=$!
for ((i = 0; i < 300; i++)); do
  [[ -s $work/build/sleeper.pid ]] && break
  sleep 0.1
done
sleeper=$(cat "$work/build/sleeper.pid" 2>/dev/null || true)
[[ -n $sleeper ]] || fail "stopped: the sleeping test did not start"
kill -TERM "$tool_pid"
for ((i = 0; i < 200; i++)); do
  kill -0 "$tool_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$tool_pid" 2>/dev/null && fail "stopped: the tool still runs 20 s after it was told to stop"
if [[ -n $sleeper ]] && kill -0 "$sleeper" 2>/dev/null; then
  fail "stopped: the round's test (pid $sleeper) still runs after the tool ended"
  kill "$sleeper" 2>/dev/null || true
fi
kill -KILL -- "-$tool_pid" 2>/dev/null || true
wait "$tool_pid" 2>/dev/null || true

((failures == 0)) && echo "every check passed"
exit $((failures != 0))
