#!/usr/bin/env bash
# A second Wayland compositor for the tests on the wayland platform: a headless sway (no screen,
# no input devices), which draws the windows' title bars itself and, unlike the headless weston,
# has a seat, so that it activates windows. Its runtime folder, socket, configuration, log and pid
# file are inside DIR.
#
#   sway_compositor.sh start DIR   start sway; clients reach it with XDG_RUNTIME_DIR=DIR/runtime
#                                  and WAYLAND_DISPLAY=wayland-1
#   sway_compositor.sh stop DIR    stop the sway started by `start`
#
# sway refuses to run as root; run by root, it runs as nobody, in folders nobody owns.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
command=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
runtime=$dir/runtime
pid_file=$dir/sway.pid

# shellcheck source=../fixture_process.sh
. "$(dirname "$0")/../fixture_process.sh"

case $command in
start)
    stop_recorded "$pid_file" sway || true
    command -v sway >/dev/null || { echo "sway is not installed" >&2; exit 1; }
    rm -rf "$runtime"
    mkdir -m 700 "$runtime"
    echo "output HEADLESS-1 resolution 1024x768" >"$dir/config"
    : >"$dir/sway.log"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chown 65534:65534 "$runtime" "$dir/sway.log"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    env -u WAYLAND_DISPLAY -u DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        setsid "${as_user[@]}" sway -c "$dir/config" </dev/null >>"$dir/sway.log" 2>&1 &
    echo $! >"$pid_file"
    for _ in $(seq 100); do
        [ -S "$runtime/wayland-1" ] && exit 0
        alive "$(cat "$pid_file")" || break
        sleep 0.1
    done
    echo "sway did not start; its log:" >&2
    cat "$dir/sway.log" >&2 || true
    stop_recorded "$pid_file" sway || true
    exit 1
    ;;
stop)
    stop_recorded "$pid_file" sway || true
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
