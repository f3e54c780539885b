#!/usr/bin/env bash
# `cmake --install` of a built tree into a temporary prefix: the program, the desktop
# entry, the icon, the AppStream metadata and the manual page, each where a desktop looks
# for it, and each accepted by its validator.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.morlaine.morlaine
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for f in bin/morlaine share/applications/$id.desktop \
         share/icons/hicolor/scalable/apps/$id.svg share/metainfo/$id.metainfo.xml \
         share/man/man1/morlaine.1.gz; do
  [[ -f $prefix/$f ]] || fail "not installed: $f"
done
[[ -x $prefix/bin/morlaine ]] || fail "bin/morlaine is not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx "Exec=morlaine" "$prefix/share/applications/$id.desktop" || fail "Exec is not morlaine"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "Icon is not $id"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
# The metadata says what is true: the project's licence, and no address that leads nowhere.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "project_license is not MIT"
grep -q "example\.org" "$metainfo" && fail "the metadata holds a placeholder address"

# The icon is a drawing, not a picture wrapped in SVG.
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
grep -q "<svg" "$svg" || fail "the icon is not SVG"
grep -qi "<image\|base64" "$svg" && fail "the icon embeds a raster image"

# The manual page renders without a warning and covers the window, mouse and language.
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/morlaine.1.gz" 2>&1)
grep -q "warning" <<<"$man_text" && fail "man page warnings: $(grep warning <<<"$man_text")"
for section in DESCRIPTION MOUSE KEYBOARD TOOLBAR "FORMULA LANGUAGE"; do
  grep -q "^$section" <<<"$man_text" || fail "man page lacks $section"
done
exit $status
