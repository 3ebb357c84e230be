#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with the default prefix and checks what lands where:
# exactly the expected files, icons of the size their folder names, a desktop entry and metainfo
# that pass their validators and name each other, and manual pages that render without warnings.
#
#   check_install.sh BUILD_DIR DESKTOP_ID
set -euo pipefail
build=$1 id=$2
destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR=$destdir cmake --install "$build" >/dev/null
prefix=$destdir/usr/local

sizes=(16 22 24 32 48 64 128 256)
expected=(
    bin/orvane
    bin/orvane-db
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/orvane.1.gz
    share/man/man1/orvane-db.1.gz
    share/doc/orvane/copyright
    share/doc/orvane/changelog.gz
)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
got=$(cd "$destdir" && find . -type f -o -type l | sed 's|^\./||' | sort)
want=$(printf '%s\n' "${expected[@]}" | sed 's|^|usr/local/|' | sort)
if [ "$got" != "$want" ]; then
    fail "installed files differ from the expected ones:"
    diff <(echo "$want") <(echo "$got") >&2 || true
fi

for program in orvane orvane-db; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# A PNG's width and height are the big-endian numbers at bytes 16 and 20.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
for size in "${sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$icon" ] || continue
    actual=$(png_size "$icon")
    [ "$actual" = "${size}x${size}" ] || fail "$icon is $actual"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
grep -q '<svg' "$svg" 2>/dev/null && grep -q 'viewBox="0 0 32 32"' "$svg" ||
    fail "$svg is no scalable picture of the icon"

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "the desktop entry runs '$exec_line', not installed"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$destdir/appstream.log" 2>&1 ||
    { cat "$destdir/appstream.log" >&2; fail "appstreamcli refuses $metainfo"; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"

for page in orvane orvane-db; do
    file=$prefix/share/man/man1/$page.1.gz
    [ -f "$file" ] || continue
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
    MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "man $page has no NAME"
done

[ "$failures" -eq 0 ] || exit 1
echo "installed layout ok"
