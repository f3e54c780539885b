#!/usr/bin/env bash
# Installs what is missing, builds in release and starts Morlaine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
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
