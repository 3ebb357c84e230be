#!/usr/bin/env bash
# Runs the installed-to-be programs with command lines that need no database and no window, and
# checks their output and exit status: --help, --version, wrong options, and no display at all.
#
#   check_command_line.sh ORVANE ORVANE_DB VERSION
set -uo pipefail
orvane=$1 orvane_db=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# The line that says which display platform could not be started, and why.
no_display="orvane: cannot connect to a display:"
no_x_display="$no_display the \"xcb\" platform could not be started: could not connect to display"
no_wayland_display="$no_display the \"wayland\" platform could not be started: Failed to create \
wl_display \(No such file or directory\)"
wayland_advice="; set WAYLAND_DISPLAY to a running Wayland compositor"

# check NAME STATUS STDOUT_PATTERN STDERR_PATTERN -- COMMAND...
# The patterns are extended regular expressions matched against the whole output ('' for none).
check() {
    local name=$1 status=$2 out_pattern=$3 err_pattern=$4
    shift 5
    local actual
    "$@" >"$work/out" 2>"$work/err"
    actual=$?
    local out err
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    if [ "$actual" != "$status" ]; then
        echo "FAIL: $name: exit status $actual, not $status (stderr: $err)" >&2
        failures=$((failures + 1))
    elif ! [[ $out =~ ^${out_pattern}$ ]]; then
        echo "FAIL: $name: standard output was: $out" >&2
        failures=$((failures + 1))
    elif ! [[ $err =~ ^${err_pattern}$ ]]; then
        echo "FAIL: $name: standard error was: $err" >&2
        failures=$((failures + 1))
    fi
}

# Without any display, and with no platform chosen by the environment either.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
    XDG_RUNTIME_DIR="$work/runtime")
mkdir -m 700 "$work/runtime"

v=${version//./\\.}
check "--help" 0 "Usage: orvane \[OPTION\].*--database DIR.*--version.*" "" -- "${headless[@]}" "$orvane" --help
check "-h" 0 "Usage: orvane .*" "" -- "${headless[@]}" "$orvane" -h
check "--version" 0 "orvane \(Orvane '97\) $v" "" -- "${headless[@]}" "$orvane" --version
check "--version after a toolkit option" 0 "orvane \(Orvane '97\) $v" "" -- \
    "${headless[@]}" "$orvane" -platform xcb --version
check "unknown option" 2 "" "orvane: unknown option '--frobnicate'; see 'orvane --help'" -- \
    "${headless[@]}" "$orvane" --frobnicate
check "unknown option beside --help" 2 "" "orvane: unknown option '-z'; see 'orvane --help'" -- \
    "${headless[@]}" "$orvane" --help -z
check "-d without a folder" 2 "" "orvane: the option -d needs a folder; see 'orvane --help'" -- \
    "${headless[@]}" "$orvane" -d
check "--database of no folder" 2 "" "orvane: there is no database folder 'nowhere'" -- \
    "${headless[@]}" "$orvane" --database nowhere
check "no display" 1 "" "$no_x_display \(DISPLAY is not set\); set DISPLAY to a running X server" -- \
    "${headless[@]}" "$orvane"
check "no display, database folder given" 1 "" \
    "$no_x_display \(DISPLAY is not set\); set DISPLAY to a running X server" -- \
    "${headless[@]}" "$orvane" -d .
# An X display named but not there: the toolkit's own diagnostics are held back too.
check "unreachable X display" 1 "" "$no_x_display :999999; set DISPLAY to a running X server" -- \
    "${headless[@]}" DISPLAY=:999999 "$orvane"
check "unreachable Wayland display" 1 "" "$no_wayland_display$wayland_advice" -- \
    "${headless[@]}" WAYLAND_DISPLAY=no-such-socket "$orvane" -platform wayland
# The Wayland platform asked for in an X session: the X display is named as the way out.
check "Wayland asked for on X" 1 "" \
    "(error: .*
)?$no_wayland_display \(WAYLAND_DISPLAY is not set\)$wayland_advice, or use -platform xcb for \
the X display :999999" -- \
    "${headless[@]}" DISPLAY=:999999 QT_QPA_PLATFORM=wayland "$orvane"
check "no such platform" 1 "" \
    "$no_display there is no display platform \"nope\" \(there are: .*xcb.*\)" -- \
    "${headless[@]}" "$orvane" -platform nope
check "orvane-db --version" 0 "orvane-db \(Orvane '97\) $v" "" -- "$orvane_db" --version
check "orvane-db --help" 0 "Usage: orvane-db COMMAND.*" "" -- "$orvane_db" --help
check "orvane-db unknown command" 64 "" \
    "orvane-db: unknown command \"frobnicate\"; see 'orvane-db --help'" -- "$orvane_db" frobnicate

# No core file either: the program ends by its own choice, not by a signal.
[ -z "$(find "$work" -maxdepth 1 -name 'core*' -print -quit)" ] ||
    { echo "FAIL: a core file was left" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "command line ok"
