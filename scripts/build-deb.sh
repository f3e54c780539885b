#!/usr/bin/env bash
# Builds the Debian package of Morlaine: the package preset (the program and its documents,
# no tests, no benchmarks), then `cpack -G DEB`.
# Usage: scripts/build-deb.sh [OUTPUT_DIR]   (default build/package); prints the package.
# Install it with:  sudo apt install ./build/package/morlaine_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/package}
scripts/install-deps.sh
cmake --workflow --preset package >&2
mkdir -p "$out"
out=$(cd "$out" && pwd)
(cd build/package && cpack -G DEB -B "$out" >&2)
rm -rf "$out/_CPack_Packages"
ls "$out"/morlaine_*.deb
