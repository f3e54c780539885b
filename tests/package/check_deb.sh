#!/usr/bin/env bash
# The Debian package made by cpack from a built tree: its files, its dependencies (real
# Debian package names that provide every library the program links), apt's view of its
# installation, and lintian.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/morlaine_*_amd64.deb)
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

expected="./usr/bin/morlaine
./usr/share/applications/org.morlaine.morlaine.desktop
./usr/share/doc/morlaine/changelog.Debian.gz
./usr/share/doc/morlaine/copyright
./usr/share/icons/hicolor/scalable/apps/org.morlaine.morlaine.svg
./usr/share/man/man1/morlaine.1.gz
./usr/share/metainfo/org.morlaine.morlaine.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[[ $files == "$expected" ]] || fail "file list:
$files"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/ //g' | grep -v '^$')
# What the program needs at run time besides what it links: Mesa's GLX and its drivers.
for p in libqt6widgets6 libqt6gui6 libqt6core6 libopengl0 libglu1-mesa libsleef3 \
         libglx-mesa0 libgl1-mesa-dri; do
  grep -qx "$p" <<<"$names" || fail "Depends lacks $p"
done
# Every library the program links comes from a package it depends on.
work=$(mktemp -d)
dpkg-deb -x "$deb" "$work"
for lib in $(objdump -p "$work/usr/bin/morlaine" | awk '/NEEDED/ {print $2}'); do
  # awk reads to the end: leaving early would break ldconfig's pipe and, with pipefail,
  # end the script.
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ && !found {print $NF; found = 1}')
  # dpkg knows a file by the path its package ships, /lib or /usr/lib.
  real=$(readlink -f "$path")
  owner=$({ dpkg -S "$real" || dpkg -S "${real#/usr}" || dpkg -S "$path"; } 2>/dev/null |
    head -1 | cut -d: -f1 || true)
  grep -qx "$owner" <<<"$names" ||
    fail "$lib comes from ${owner:-no package}, which Depends does not name"
done
# The licence in Debian's machine-readable copyright format, and no placeholder contact.
copyright=$work/usr/share/doc/morlaine/copyright
head -1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "copyright is not in the machine-readable format"
grep -qx "License: Expat" "$copyright" || fail "copyright does not name the MIT (Expat) licence"
dpkg-deb -f "$deb" Maintainer Homepage | grep -q "example\.org" && fail "a placeholder address in the control file"
rm -rf "$work"
# Every name is a package Debian has.
for p in $names; do
  apt-cache show "$p" >/dev/null 2>&1 || fail "no Debian package named $p"
done
# apt would install it as it is.
apt-get install -s -q "$deb" >"$out/apt.log" 2>&1 || fail "apt-get install -s: $(tail -3 "$out/apt.log")"

if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1; then
  fail "lintian reports errors"
fi
grep -v 'root privileges' "$out/lintian.log" || true
exit $status
