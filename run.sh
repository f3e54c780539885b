#!/usr/bin/env bash
# Installs what is missing, builds the program (and only what it needs: no tests, no
# benchmarks: the package preset) and starts Morlaine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package
app=build/package/src/morlaine
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "Morlaine needs a display and none is set (DISPLAY is empty)." >&2
  echo "On a machine without a screen, run it in a virtual one:  xvfb-run -a ./run.sh" >&2
  exit 1
fi
exec "$app" "$@"
