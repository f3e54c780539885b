#!/usr/bin/env bash
# Installs what is missing, builds the program (and only what it needs: no tests, no
# benchmarks) in release and starts Morlaine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset release >/dev/null
target=morlaine
if ! grep -q '^build src/morlaine:' build/release/build.ninja; then
  target=morlaine-eval # configured without a window (MORLAINE_GUI=OFF)
fi
cmake --build --preset release --target "$target"
app=build/release/src/morlaine
if [[ ! -x $app ]]; then
  # No window yet: show the formula engine at work on the default formula.
  exec build/release/tools/morlaine-eval 'cos(u*theta+v*sqrt(r)+w)'
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "Morlaine needs a display and none is set (DISPLAY is empty)." >&2
  echo "On a machine without a screen, run it in a virtual one:  xvfb-run -a ./run.sh" >&2
  exit 1
fi
exec "$app" "$@"
