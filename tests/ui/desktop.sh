#!/bin/sh
# desktop.sh SIZE MONITORS RESOURCES PROGRAM [ARG...]
# Runs a window test program on an X server of its own: a desktop of SIZE pixels ("WxH"),
# split into MONITORS ("NAME:WxH+L+T ...", the first one taking the server's only output;
# "" keeps the server's one monitor), with the X resources RESOURCES ("" for none). The
# libraries named in MORLAINE_PROGRAM_PRELOAD are preloaded into the program only.
# SIZE "resizable:WxH" starts a server whose screen can change its size (TigerVNC's Xvnc,
# with RandR modes) instead of Xvfb; MONITORS and RESOURCES are then not used.
set -eu
size=$1 monitors=$2 resources=$3
shift 3
if [ "${size#resizable:}" != "$size" ]; then
  # The server takes a free display number itself and writes it once it accepts clients.
  place=$(mktemp -d)
  mkfifo "$place/display"
  Xvnc -displayfd 3 -geometry "${size#resizable:}" -depth 24 -SecurityTypes None -rfbport 0 \
    +extension GLX -noreset 3>"$place/display" >/dev/null 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -rf "$place"' EXIT
  n=
  read -r n <"$place/display" || true
  [ -n "$n" ] || { echo "Xvnc did not start" >&2; exit 1; }
  status=0
  DISPLAY=":$n" LD_PRELOAD="${MORLAINE_PROGRAM_PRELOAD:-}" "$@" || status=$?
  exit "$status"
fi
exec xvfb-run -a -s "-noreset -screen 0 ${size}x24 +extension GLX" sh -c '
  set -eu
  output=screen
  for m in $1; do
    name=${m%%:*} geometry=${m#*:}
    w=${geometry%%x*} rest=${geometry#*x}
    h=${rest%%+*} place=${rest#*+}
    xrandr --setmonitor "$name" "$w/$w"x"$h/$h+$place" "$output" >/dev/null
    output=none
  done
  if [ -n "$2" ]; then printf "%s\n" "$2" | xrdb -merge; fi
  shift 2
  LD_PRELOAD="${MORLAINE_PROGRAM_PRELOAD:-}" exec "$@"
' sh "$monitors" "$resources" "$@"
