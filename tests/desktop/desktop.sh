#!/usr/bin/env bash
# A desktop of its own for the desktop tests: an X server in memory (Xvfb) on a free display with
# a window manager, both recorded in DIR and stopped by their process ids. The manager is openbox,
# which draws only frames; icewm, which also has a task bar and draws the buttons a window asks
# for in its own way; xfwm4, or mutter as an X window manager, which both stack a window that is
# transient for its whole program above every other window of it. xfwm4 reads its settings through
# a session bus, and mutter needs one: for them a session bus of its own (dbus-daemon) is started
# first and stopped last, by its process id too.
#
#   desktop.sh start DIR [WIDTHxHEIGHT [MANAGER]]   start the server (default 1280x1024) and the
#                                                   manager (openbox, icewm, xfwm4 or mutter;
#                                                   default openbox)
#   desktop.sh stop DIR                             stop what `start` started
#
# `start` writes the display name to DIR/display. When the machine cannot run it (not root and
# the tools are missing) it writes the reason to DIR/unavailable and succeeds, and the tests skip.
set -euo pipefail

usage="usage: $0 start|stop DIR [WIDTHxHEIGHT [openbox|icewm|xfwm4|mutter]]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
command=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
size=${3:-1280x1024}
manager=${4:-openbox}
case $manager in
openbox | icewm | xfwm4 | mutter) ;;
*) echo "$usage" >&2; exit 2 ;;
esac

# shellcheck source=../fixture_process.sh
. "$(dirname "$0")/../fixture_process.sh"

stop_desktop() {
    stop_recorded "$dir/openbox.pid" openbox || true
    stop_recorded "$dir/icewm.pid" icewm || true
    stop_recorded "$dir/xfwm4.pid" xfwm4 || true
    stop_recorded "$dir/mutter.pid" mutter || true
    stop_recorded "$dir/Xvfb.pid" Xvfb || true
    stop_recorded "$dir/dbus.pid" dbus-daemon || true
    rm -f "$dir/display"
}

fail() {
    echo "$1" >&2
    cat "$dir"/*.log >&2 2>/dev/null || true
    stop_desktop
    exit 1
}

start_desktop() {
    rm -f "$dir/unavailable"
    stop_desktop # what an interrupted run left
    local missing=()
    local tools=(Xvfb:xvfb "$manager:$manager" xdotool:xdotool xprop:x11-utils xwininfo:x11-utils)
    case $manager in xfwm4 | mutter) tools+=(dbus-daemon:dbus-daemon) ;; esac
    for tool in "${tools[@]}"; do
        command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" -ne 0 ]; then
            echo "the desktop tests need the Debian packages: ${missing[*]}" | tee "$dir/unavailable"
            exit 0
        fi
        echo "missing Debian packages: ${missing[*]} (scripts/install-deps.sh installs them)" >&2
        exit 1
    fi

    # The server picks a free display and writes its number once it accepts clients.
    : >"$dir/display.number"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/display.number" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/Xvfb.pid"
    for _ in $(seq 300); do
        [ -s "$dir/display.number" ] && break
        alive "$(cat "$dir/Xvfb.pid")" || fail "Xvfb ended at start"
        sleep 0.1
    done
    [ -s "$dir/display.number" ] || fail "Xvfb did not start within 30 seconds"
    local display=:$(tr -d '[:space:]' <"$dir/display.number")
    rm -f "$dir/display.number"

    # The manager's own defaults, not those of whoever runs the tests: an empty folder of settings,
    # and no session manager to register with.
    mkdir -p "$dir/config/icewm"
    local run bus=()
    case $manager in
    openbox) run=(openbox --sm-disable) ;;
    icewm) run=(icewm --replace) ;;
    xfwm4) run=(xfwm4 --replace --compositor=off --sm-client-disable) ;;
    mutter) run=(mutter --x11 --replace --sm-disable) ;;
    esac
    case $manager in
    xfwm4 | mutter)
        dbus-daemon --session --fork --nopidfile --print-pid=3 --print-address=4 \
            3>"$dir/dbus.pid" 4>"$dir/dbus.address" </dev/null >"$dir/dbus.log" 2>&1 ||
            fail "the session bus did not start"
        bus=(DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$dir/dbus.address")")
        ;;
    esac
    env DISPLAY="$display" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
        XDG_CACHE_HOME="$dir/cache" ICEWM_PRIVCFG="$dir/config/icewm" SESSION_MANAGER='' \
        "${bus[@]}" "${run[@]}" </dev/null >"$dir/$manager.log" 2>&1 &
    echo $! >"$dir/$manager.pid"
    for _ in $(seq 300); do
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            break
        alive "$(cat "$dir/$manager.pid")" || fail "$manager ended at start"
        sleep 0.1
    done
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        fail "$manager did not manage the screen within 30 seconds"
    # The first key pressed through the test extension makes the server take that device's map as
    # the core keyboard's, which it tells every client as a change of the keyboard map; the manager
    # then lets go of its key bindings and takes them again. A scenario's first key pressed in that
    # moment (Alt+F4 on a program's first window) reaches the program instead of the manager. So
    # one harmless key is pressed now, before any program starts: the manager handles the change
    # before the map request of any window that comes after it.
    DISPLAY=$display xdotool key shift
    echo "$manager" >"$dir/manager"
    echo "$display" >"$dir/display"
    echo "desktop running: DISPLAY=$display, $size, $manager"
}

case $command in
start) start_desktop ;;
stop) stop_desktop; echo "desktop stopped" ;;
*) echo "$usage" >&2; exit 2 ;;
esac
