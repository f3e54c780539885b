#!/usr/bin/env bash
# Makes the README's screenshots from the real program in a virtual X server:
#   docs/screenshots/start.png        the window as it opens
#   docs/screenshots/light-wires.png  with lighting (L) and the wire grid (W)
#   docs/screenshots/axes.png         lit faces with the axes (A), the eye moved away
# The buttons are found through the accessibility bus and clicked with real X input.
# Usage: scripts/screenshots.sh   (builds the program first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target morlaine
mkdir -p docs/screenshots
# xvfb-run -a can pick a display another X server takes at the same moment: try again. The
# server keeps running when a client leaves (-noreset), so that the next client is not cut off.
for attempt in 1 2 3; do
  if xvfb-run -a -s "-noreset -screen 0 1100x720x24 +extension GLX" \
    dbus-run-session -- /usr/bin/python3 scripts/screenshots.py build/release/src/morlaine \
    docs/screenshots; then
    exit 0
  fi
  echo "attempt $attempt failed" >&2
done
exit 1
