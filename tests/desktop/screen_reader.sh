#!/usr/bin/env bash
# A screen reader of its own for a desktop test: Orca on the given X display, with a private
# D-Bus session bus, the accessibility bus and its registry, and a speech server whose audio goes
# nowhere, all recorded in DIR and stopped by their process ids. Orca's debug log records each
# utterance as a line `SPEECH OUTPUT: 'TEXT'`, which is what the test reads.
#
#   screen_reader.sh start DIR DISPLAY   start them; ready once Orca listens for events
#   screen_reader.sh stop DIR            stop what `start` started
#
# `start` writes DIR/environment, lines VAR=VALUE that a program must be started with for Orca to
# hear it, and DIR/speech_log, the path of Orca's debug log. When the machine cannot run it (not
# root and the tools are missing) it writes the reason to DIR/unavailable and succeeds, and the
# tests skip. Orca runs once per user: `start` fails while another Orca of this user runs.
set -euo pipefail

usage="usage: $0 start DIR DISPLAY | stop DIR"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
command=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)

# shellcheck source=../fixture_process.sh
. "$(dirname "$0")/../fixture_process.sh"

# The processes, in the order they stop: Orca first, while the buses it talks to still run (it
# says "Screen reader off" and writes back the keyboard map it read at start); the accessibility
# bus launcher before the bus it launched.
services=(orca:orca speech-dispatcher:speech-dispatch speech-module:sd_espeak-ng
    registryd:at-spi2-registr bus-launcher:at-spi-bus-laun a11y-bus:dbus-daemon
    session-bus:dbus-daemon)

stop_reader() {
    local service orca=""
    [ -f "$dir/orca.pid" ] && orca=$(cat "$dir/orca.pid")
    for service in "${services[@]}"; do
        stop_recorded "$dir/${service%%:*}.pid" "${service#*:}" || true
    done
    # Gone, not only ended: the next Orca starts only once this one is reaped (see spawn).
    if [ -n "$orca" ]; then
        for _ in $(seq 100); do
            [ -e "/proc/$orca" ] || break
            sleep 0.05
        done
    fi
    # The sockets' folder (see below), only ever one that `start` made.
    if [ -L "$dir/run" ]; then
        local run
        run=$(readlink "$dir/run")
        case $run in /tmp/orvane-reader.*) rm -rf "$run" ;; esac
        rm -f "$dir/run"
    fi
    rm -f "$dir/environment" "$dir/speech_log"
}

fail() {
    echo "$1" >&2
    local log
    for log in "$dir"/*.log "$dir"/speech/log/*.log "$dir/orca.debug"; do
        [ -f "$log" ] || continue
        echo "--- $log (last lines)" >&2
        tail -n 30 "$log" >&2
    done
    stop_reader
    exit 1
}

# Runs a program in the background with only the environment given (VAR=VALUE words before the
# command), its output in DIR/NAME.log, and records its pid in DIR/NAME.pid. A subshell starts it
# and waits for it, so that it is reaped as soon as it ends, whatever reaps orphans here (Orca
# counts a zombie named orca as another Orca, and will not start while one lingers); the subshell
# ends with it.
spawn() {
    local name=$1
    shift
    rm -f "$dir/$name.pid"
    (
        env -i PATH="$PATH" "$@" </dev/null >"$dir/$name.log" 2>&1 &
        echo $! >"$dir/$name.pid.new"
        mv "$dir/$name.pid.new" "$dir/$name.pid"
        wait
    ) </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1000); do
        [ -s "$dir/$name.pid" ] && return 0
        sleep 0.01
    done
    fail "$name did not start"
}

# Polls COMMAND... every tenth of a second for up to 30 seconds while the service NAME runs.
await() {
    local name=$1 what=$2
    shift 2
    for _ in $(seq 300); do
        "$@" >/dev/null 2>&1 && return 0
        alive "$(cat "$dir/$name.pid")" || fail "$name ended at start"
        sleep 0.1
    done
    fail "$name did not $what within 30 seconds"
}

start_reader() {
    local display=$1
    rm -f "$dir/unavailable"
    stop_reader # what an interrupted run left
    # Orca reads the keyboard map with xkbcomp at start (and writes it back when it stops), and
    # looks for other Orcas with pgrep.
    local missing=() tool
    for tool in orca:orca speech-dispatcher:speech-dispatcher \
        /usr/lib/speech-dispatcher-modules/sd_espeak-ng:speech-dispatcher-espeak-ng \
        /usr/libexec/at-spi-bus-launcher:at-spi2-core /usr/libexec/at-spi2-registryd:at-spi2-core \
        dbus-daemon:dbus-daemon dbus-send:dbus-bin xkbcomp:x11-xkb-utils pgrep:procps; do
        command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
    done
    compgen -G "/usr/lib/*/speech-dispatcher/spd_libao.so" >/dev/null ||
        missing+=(speech-dispatcher-audio-plugins)
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" -ne 0 ]; then
            echo "the screen reader tests need the Debian packages: ${missing[*]}" |
                tee "$dir/unavailable"
            exit 0
        fi
        echo "missing Debian packages: ${missing[*]} (scripts/install-deps.sh installs them)" >&2
        exit 1
    fi
    # Orca starts only when no other Orca of the same user runs (it looks them up by name), and
    # `orca --replace` would kill every one of them: another's is not ours to stop.
    local others
    others=$(pgrep -u "$(id -u)" -x orca | xargs) || true
    [ -z "$others" ] || fail "another Orca of this user runs (pid $others); Orca runs once per user"

    # The sockets lie in a short folder of their own: a socket's path holds at most 107 bytes,
    # and the test's folder may lie deep. Only its owner may enter it, as D-Bus wants of
    # XDG_RUNTIME_DIR, where the accessibility bus launcher puts its bus.
    local run
    run=$(mktemp -d /tmp/orvane-reader.XXXXXX)
    ln -s "$run" "$dir/run"
    mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache" "$dir/orca" \
        "$dir/speech/modules" "$dir/speech/log"

    # A session bus of its own, which starts no service on demand (no service folders): what
    # the buses' clients need is started here, by pid, and anything else they ask for is refused.
    cat >"$dir/session-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$run/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    : >"$dir/session-bus.address"
    spawn session-bus dbus-daemon --config-file="$dir/session-bus.conf" --nofork \
        --print-address=3 3>"$dir/session-bus.address"
    await session-bus "listen" test -s "$dir/session-bus.address"
    local session=unix:path=$run/bus
    # What every service runs with: the display, folders of this test's own for its settings and
    # state, the private session bus, GSettings in memory (no settings service to start), and
    # the C locale, so that Orca speaks its words (role names, "Screen reader on") in English.
    local base=(DISPLAY="$display" HOME="$dir/home" XDG_RUNTIME_DIR="$run"
        XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache"
        DBUS_SESSION_BUS_ADDRESS="$session" GSETTINGS_BACKEND=memory LC_ALL=C.UTF-8)

    # The accessibility bus: the launcher owns org.a11y.Bus on the session bus, where programs
    # ask for the bus's address, and starts the bus itself (a dbus-daemon of its own).
    # Accessibility is on from the start (org.a11y.Status), so a program's toolkit does not wait
    # for Orca to turn it on.
    spawn bus-launcher "${base[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately \
        --a11y=1 --screen-reader=1
    local ask_address=(dbus-send --bus="$session" --print-reply=literal --dest=org.a11y.Bus
        /org/a11y/bus org.a11y.Bus.GetAddress)
    await bus-launcher "start the accessibility bus" "${ask_address[@]}"
    local a11y
    a11y=$("${ask_address[@]}" | tr -d '[:space:]')
    pgrep -P "$(cat "$dir/bus-launcher.pid")" -x dbus-daemon >"$dir/a11y-bus.pid" ||
        fail "the accessibility bus launcher started no bus"

    # The registry, started here rather than on demand by the accessibility bus (whose child it
    # would not be, and so not ours to stop).
    spawn registryd "${base[@]}" AT_SPI_BUS_ADDRESS="$a11y" /usr/libexec/at-spi2-registryd
    await registryd "register" dbus-send --bus="$a11y" --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.a11y.atspi.Registry

    # The speech server, with the eSpeak NG voice; it plays the sound itself, through libao,
    # whose `null` driver takes the samples and plays nothing: no sound card, no sound server.
    cat >"$dir/speech/speechd.conf" <<EOF
LogLevel 2
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
EOF
    : >"$dir/speech/modules/espeak-ng.conf"
    echo "default_driver=null" >"$dir/home/.libao"
    spawn speech-dispatcher HOME="$dir/home" LC_ALL=C.UTF-8 speech-dispatcher --run-single \
        --timeout 0 --communication-method unix_socket --socket-path "$run/speech" \
        --config-dir "$dir/speech" --log-dir "$dir/speech/log" --pid-file "$dir/speech/pid"
    await speech-dispatcher "listen" test -S "$run/speech"
    pgrep -P "$(cat "$dir/speech-dispatcher.pid")" -x sd_espeak-ng >"$dir/speech-module.pid" ||
        fail "the speech server started no voice"

    # Orca's settings are its own folder's, made at its first start from its defaults and these
    # customizations (its settings from Python, which it loads from that folder):
    # - no braille display and no sounds, which this machine has not;
    # - no echo of the keys pressed: what is spoken is what the program presents;
    # - its debug log written line by line, not in blocks, so that it can be read while it runs;
    # - a timer that enters Python five times a second: Orca stops on SIGTERM in a handler of
    #   Python's, which runs only when Python code does, and an idle Orca runs none.
    cat >"$dir/orca/orca-customizations.py" <<'EOF'
import orca.debug
import orca.settings
from gi.repository import GLib

orca.settings.enableBraille = False
orca.settings.enableSound = False
orca.settings.enableKeyEcho = False
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
GLib.timeout_add(200, lambda: True)
EOF
    # No spawn of a speech server of the client's own, which nothing would stop, should ours
    # be gone: its spawn command fails.
    spawn orca "${base[@]}" AT_SPI_BUS_ADDRESS="$a11y" SPEECHD_ADDRESS="unix_socket:$run/speech" \
        SPEECHD_CMD="$(command -v false)" orca --user-prefs="$dir/orca" --debug-file="$dir/orca.debug"
    await orca "listen for events" grep -q "ORCA: Starting registry" "$dir/orca.debug"

    # A program finds the accessibility bus through the session bus; with
    # QT_LINUX_ACCESSIBILITY_ALWAYS_ON, Qt's bridge is on whatever the accessibility status says.
    printf '%s\n' "DBUS_SESSION_BUS_ADDRESS=$session" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        >"$dir/environment"
    echo "$dir/orca.debug" >"$dir/speech_log"
    echo "screen reader running: Orca on $display, speech log $dir/orca.debug"
}

case $command in
start)
    [ $# -eq 3 ] || { echo "$usage" >&2; exit 2; }
    start_reader "$3"
    ;;
stop) stop_reader; echo "screen reader stopped" ;;
*) echo "$usage" >&2; exit 2 ;;
esac
