#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with the default prefix and checks what lands where:
# exactly the expected files, icons of the size their folder names, a desktop entry and metainfo
# that pass their validators and name each other, manual pages that render without warnings, and
# the sample database, read-only, which the installed program opens when started from an empty home
# folder and orvane-db reads whole.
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
    share/doc/orvane/README.Debian
    share/lintian/overrides/orvane
    share/orvane/db/ibm_a-k.map
    share/orvane/db/ibm_a-k.db
    share/orvane/db/ibm_l-z.map
    share/orvane/db/ibm_l-z.db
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
# AppStream's pedantic hints, those of an id in small letters among them.
appstreamcli validate --pedantic --no-net "$metainfo" 2>&1 | grep -q cid-contains-uppercase-letter &&
    fail "the metainfo's id $id holds capital letters"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"

for page in orvane orvane-db; do
    file=$prefix/share/man/man1/$page.1.gz
    [ -f "$file" ] || continue
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
    MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "man $page has no NAME"
done

# The sample database: read-only, 319 + 403 titles, a solve loading whole through the program's
# own loader (orvane-db show, on a copy, as it writes the scratch file).
sample=$prefix/share/orvane
for file in "$sample"/db/*; do
    mode=$(stat -c %a "$file")
    [ "$mode" = 644 ] || fail "$file has mode $mode, not 644"
done
for n in 1 2; do
    "$prefix/bin/orvane-db" list $n --root "$sample" >"$destdir/titles$n" 2>&1 ||
        fail "orvane-db list $n refuses the sample: $(head -n1 "$destdir/titles$n")"
done
[ "$(wc -l <"$destdir/titles1")" -eq 319 ] || fail "the sample lists $(wc -l <"$destdir/titles1") A to K titles, not 319"
[ "$(wc -l <"$destdir/titles2")" -eq 403 ] || fail "the sample lists $(wc -l <"$destdir/titles2") L to Z titles, not 403"
first=$(head -n1 "$destdir/titles1")
cp -r "$sample" "$destdir/sample-copy"
(cd "$destdir/sample-copy" && "$prefix/bin/orvane-db" show "$first") >"$destdir/solve" 2>&1 &&
    [ -s "$destdir/solve" ] || fail "the solve of '$first' does not load whole: $(head -n1 "$destdir/solve")"

# The program started as from the menu: in an empty home folder, with nothing in the user's data
# folder, it finds the installed sample (the title screen waits; nothing on standard error, where
# the loading log would say that a database file is missing), and
# with no data folder holding one it names where it looked. The title screen and the start-up
# message both wait for the user, so the program is ended after a moment, by its process id.
run_from_home() {
    local data_dirs=$1 home=$destdir/home-$2
    mkdir -p "$home/.local/share" "$home/runtime"
    chmod 700 "$home/runtime"
    (cd "$home" && exec env -u XDG_DATA_HOME HOME="$home" XDG_DATA_DIRS="$data_dirs" \
        XDG_RUNTIME_DIR="$home/runtime" QT_LOGGING_RULES=orvane.loading.debug=true \
        QT_QPA_PLATFORM=offscreen "$prefix/bin/orvane") >"$destdir/err-$2" 2>&1 &
    local pid=$!
    sleep 3
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null
        echo running
    else
        wait "$pid"
        echo "ended $?"
    fi
}
state=$(run_from_home "$prefix/share" sample)
[ "$state" = running ] && [ ! -s "$destdir/err-sample" ] ||
    fail "started from an empty home the program does not open the sample ($state): $(cat "$destdir/err-sample")"
state=$(run_from_home "$destdir/nowhere" none)
grep -qx "orvane: $destdir/home-none/db: no such folder" "$destdir/err-none" &&
    grep -q "^orvane: to give the program a database" "$destdir/err-none" ||
    fail "without a database the program does not say where it looked: $(cat "$destdir/err-none")"
# Nothing was written beside the installed database.
[ "$(ls "$sample/db" | wc -l)" -eq 4 ] || fail "files were written into $sample/db: $(ls "$sample/db")"

[ "$failures" -eq 0 ] || exit 1
echo "installed layout ok"
