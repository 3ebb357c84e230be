#!/usr/bin/env bash
# Installs the Debian package with apt as a user would, tries it, removes it, and checks that
# the removal left none of its files behind. Needs root, and changes the system while it runs:
# the package must not be installed before (the dependencies apt brings in stay installed).
#
#   scripts/package-check.sh orvane_VERSION_ARCH.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 orvane_VERSION_ARCH.deb" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (it installs and removes the package)" >&2; exit 2; }
deb=$(realpath "$1")
id=example.kestrow.orvane97
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' orvane 2>/dev/null | grep -q "install ok installed"; }
if installed; then
    echo "$0: orvane is installed already; remove it first" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { echo "== $*"; }

step "apt-get install $deb"
apt-get install -y -q "$deb" | grep -E "^(The following NEW|Setting up orvane|Unpacking orvane)" -A1 || true
installed
dpkg-query -W -f='${Package} ${Version} ${Architecture}\nDepends: ${Depends}\n' orvane
dpkg-query -L orvane | sort >"$work/files"

step "orvane --version"
command -v orvane
orvane --version
orvane-db --version

step "man orvane"
MANWIDTH=80 man -P cat orvane | head -n 8
MANWIDTH=80 man -P cat orvane-db | head -n 3

step "desktop entry and icon"
desktop-file-validate /usr/share/applications/$id.desktop
grep -E '^(Name|Icon|Exec)=' /usr/share/applications/$id.desktop
for size in 16 22 24 32 48 64 128 256 scalable; do
    ls /usr/share/icons/hicolor/$size*/apps/$id.* >/dev/null
done
echo "icons: $(ls /usr/share/icons/hicolor/*/apps/$id.* | wc -l) files"
appstreamcli validate --no-net /usr/share/metainfo/$id.metainfo.xml

step "the sample database, from an empty home folder"
ls -l /usr/share/orvane/db
[ "$(orvane-db list 1 --root /usr/share/orvane | wc -l)" -eq 319 ]
[ "$(orvane-db list 2 --root /usr/share/orvane | wc -l)" -eq 403 ]
cp -r /usr/share/orvane "$work/sample"
first=$(orvane-db list 1 --root "$work/sample" | head -n1)
(cd "$work/sample" && orvane-db show "$first" | head -n3)
# As the menu starts it: in the home folder, with nothing in the user's data folder. The title
# screen waits for the user; the loading log would say on standard error that a file is missing.
home=$work/home
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
(cd "$home" && exec env -u XDG_DATA_HOME -u XDG_DATA_DIRS HOME="$home" \
    XDG_RUNTIME_DIR="$home/runtime" QT_LOGGING_RULES=orvane.loading.debug=true \
    QT_QPA_PLATFORM=offscreen orvane) 2>"$work/orvane.err" &
pid=$!
sleep 3
kill -0 "$pid" || { echo "FAIL: orvane ended: $(cat "$work/orvane.err")" >&2; exit 1; }
kill "$pid"; wait "$pid" 2>/dev/null || true
[ ! -s "$work/orvane.err" ] || { echo "FAIL: orvane found no database: $(cat "$work/orvane.err")" >&2; exit 1; }
[ "$(ls /usr/share/orvane/db | wc -l)" -eq 4 ] || { echo "FAIL: orvane wrote into /usr/share/orvane/db" >&2; exit 1; }
echo "the sample opens: 319 + 403 titles"

step "apt-get remove orvane"
apt-get remove -y -q orvane | grep -E "^(Removing|The following packages will be REMOVED)" || true
if dpkg-query -W -f='${Status}\n' orvane 2>/dev/null | grep -qv "not-installed"; then
    echo "FAIL: dpkg still knows orvane: $(dpkg-query -W -f='${Status}' orvane)" >&2
    exit 1
fi
left=0
while read -r path; do
    # Folders shared with other packages stay; every file of the package must be gone.
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        echo "FAIL: left behind: $path" >&2
        left=$((left + 1))
    fi
done <"$work/files"
for dir in /usr/share/doc/orvane /usr/share/orvane; do
    [ ! -e "$dir" ] || { echo "FAIL: left behind: $dir" >&2; left=$((left + 1)); }
done
[ "$left" -eq 0 ]
echo "removed: none of the package's $(wc -l <"$work/files") paths left as files"
hash -r
if command -v orvane >/dev/null || command -v orvane-db >/dev/null; then
    echo "FAIL: a program of the package is still on PATH" >&2
    exit 1
fi
echo "package round trip ok"
