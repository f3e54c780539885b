#!/usr/bin/env bash
# repeat-tests.sh [options] [-- CTEST_OPTION...]
# Runs a chosen set of ctest tests round after round on a few processors with busy loops
# beside them, as on a small busy machine, and prints each round's failures and a summary,
# so that a test that fails now and then is hunted with numbers.
#   -d DIR    ctest's test directory (default build/release)
#   -n N      rounds (default 10)
#   -k K      how many processors the tests and the busy loops are pinned to (default 2)
#   -c LIST   those processors, as taskset names them ("6,7", "4-5"; K is then their
#             number; default the last K of those this tool may run on, away from the
#             processor 0 most work starts on)
#   -b M      busy loops beside the tests, on the same processors (default K)
#   -o DIR    where each round's ctest output is kept (default a new folder in /tmp)
#   -x        stop after the first round with a failure
# CTEST_OPTION: which tests and how, as ctest takes them (-L '^window$', -R NAME,
# --repeat until-fail:3 ...). ctest runs CTEST_PARALLEL_LEVEL tests at once, K unless set,
# as ./test.sh does on a machine of K processors.
# Without DISPLAY every round runs on a virtual X server of its own (Xvfb, -noreset, on a
# display number the server takes itself), pinned to the same processors; with DISPLAY set
# the rounds share that display. The resource locks between tests are those ctest's
# configuration chose from the processors it saw (tests/CMakeLists.txt): configure under
# `taskset -c LIST` to get those of a K-processor machine.
# Exit status: 0 when every round passed, 1 when one failed, 2 a usage error.
set -euo pipefail

dir=build/release rounds=10 cores=2 list="" busy="" out="" stop_first=0
usage() {
  sed -n '2,/^# Exit status/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
while getopts d:n:k:c:b:o:xh opt; do
  case $opt in
    d) dir=$OPTARG ;;
    n) rounds=$OPTARG ;;
    k) cores=$OPTARG ;;
    c) list=$OPTARG ;;
    b) busy=$OPTARG ;;
    o) out=$OPTARG ;;
    x) stop_first=1 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ ${1:-} == -- ]] && shift
number='^[0-9]+$'
[[ $rounds =~ $number && $cores =~ $number && $cores -ge 1 ]] || usage
[[ -d $dir ]] || { echo "repeat-tests: no test directory $dir" >&2; exit 2; }

# expand LIST: the processors of a taskset list ("0-2,5"), one a line.
expand() {
  local range i
  for range in ${1//,/ }; do
    if [[ $range == *-* ]]; then
      for ((i = ${range%-*}; i <= ${range#*-}; i++)); do echo "$i"; done
    else
      echo "$range"
    fi
  done
}
# The processors: the last K of those allowed, unless named (then K is their number).
if [[ -z $list ]]; then
  mapfile -t allowed < <(expand "$(taskset -cp $$ | sed 's/.*: //')")
  ((${#allowed[@]} >= cores)) || { echo "repeat-tests: only ${#allowed[@]} processors" >&2; exit 2; }
  list=$(IFS=,; echo "${allowed[*]: -cores}")
else
  mapfile -t named < <(expand "$list")
  cores=${#named[@]}
fi
busy=${busy:-$cores}
[[ $busy =~ $number ]] || usage
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$cores}
if [[ -z $out ]]; then
  out=$(mktemp -d /tmp/repeat-tests.XXXXXX)
else
  mkdir -p "$out"
fi

loops=() server="" run=""
# Ends the round's ctest with every test it started (a process group of its own: an
# interrupt first, for their own clean-up), then the busy loops and the X server.
stop_all() {
  if [[ -n $run ]]; then
    kill -INT -- "-$run" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      kill -0 -- "-$run" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$run" 2>/dev/null || true
  fi
  for pid in "${loops[@]}" $server; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((i = 0; i < busy; i++)); do
  taskset -c "$list" bash -c 'while :; do :; done' &
  loops+=($!)
done

# A virtual X server of its own, on the display number it takes: DISPLAY for the round.
start_server() {
  local fifo=$out/display.fifo number=""
  rm -f "$fifo"
  mkfifo "$fifo"
  taskset -c "$list" Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 +extension GLX \
    3>"$fifo" >"$out/xvfb-$1.log" 2>&1 &
  server=$!
  read -r number <"$fifo" || true
  rm -f "$fifo"
  [[ -n $number ]] || { echo "repeat-tests: Xvfb did not start (see $out/xvfb-$1.log)" >&2; return 1; }
  export DISPLAY=:$number
}
stop_server() {
  [[ -n $server ]] || return 0
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
  unset DISPLAY
}

echo "repeat-tests: $rounds rounds of ctest $* in $dir, on processors $list with $busy busy" \
  "loops, $CTEST_PARALLEL_LEVEL tests at once; output in $out"
own_display=0
[[ -z ${DISPLAY:-} ]] && own_display=1
declare -A failed_rounds=()
red=0 start=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  log=$out/round-$round.log
  if ((own_display)); then
    start_server "$round" || { red=$((red + 1)); failed_rounds["(no X server)"]+=" $round"; continue; }
  fi
  began=$SECONDS status=0
  setsid taskset -c "$list" ctest --test-dir "$dir" --output-on-failure "$@" >"$log" 2>&1 &
  run=$!
  wait "$run" || status=$?
  run=""
  ((own_display)) && stop_server
  # ctest's list of failures: "  12 - name (Failed)".
  failures=$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]\{1,\} - \(.*\)$/\1/p' "$log")
  summary=$(grep -m1 -E '^[0-9]+% tests passed' "$log" || echo "no ctest summary")
  if ((status == 0)); then
    echo "round $round: passed in $((SECONDS - began)) s ($summary)"
  else
    red=$((red + 1))
    echo "round $round: FAILED in $((SECONDS - began)) s ($summary), log $log"
    if [[ -z $failures ]]; then
      failures="(ctest status $status)"
    fi
    while IFS= read -r line; do
      echo "  $line"
      failed_rounds["${line% (*}"]+=" $round"
    done <<<"$failures"
    ((stop_first)) && { rounds=$round; break; }
  fi
done

echo "repeat-tests: $((rounds - red)) of $rounds rounds passed in $((SECONDS - start)) s" \
  "(processors $list, $busy busy loops)"
for name in "${!failed_rounds[@]}"; do
  read -ra in_rounds <<<"${failed_rounds[$name]}"
  echo "  $name failed in ${#in_rounds[@]} round(s):${failed_rounds[$name]}"
done
((red == 0))
