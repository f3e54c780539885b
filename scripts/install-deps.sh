#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, and nothing
# when all are present. Uses sudo when not root.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0 mesa-utils
  xvfb xauth x11-utils imagemagick
  libxtst-dev
  libmuparser-dev libsleef-dev
  clang libclang-rt-14-dev
  clang-tidy
  python3 python3-pyatspi at-spi2-core dbus dbus-x11
  procps util-linux
  fonts-dejavu-core
  libx11-dev libxcb1-dev libxcb-randr0-dev
  desktop-file-utils appstream lintian dpkg-dev man-db binutils
  weston xwayland xdotool wmctrl x11-xserver-utils tigervnc-standalone-server
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
