#!/usr/bin/env bash
# A Wayland compositor of its own for the tests that run on the wayland platform: a headless
# weston whose runtime folder, socket, log and pid file are inside DIR, so that several build
# trees can test at the same time.
#
#   compositor.sh start DIR   start weston; clients reach it with XDG_RUNTIME_DIR=DIR/runtime
#                             and WAYLAND_DISPLAY=orvane-test
#   compositor.sh stop DIR    stop the weston started by `start`
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
command=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
runtime=$dir/runtime
socket=orvane-test
pid_file=$dir/weston.pid

# shellcheck source=../fixture_process.sh
. "$(dirname "$0")/../fixture_process.sh"

stop_compositor() {
    stop_recorded "$pid_file" weston || true
}

case $command in
start)
    stop_compositor
    rm -rf "$runtime"
    mkdir -m 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime setsid weston --backend=headless-backend.so --socket=$socket \
        --idle-time=0 --log="$dir/weston.log" </dev/null >/dev/null 2>&1 &
    echo $! >"$pid_file"
    for _ in $(seq 100); do
        if [ -S "$runtime/$socket" ] && grep -q "launching.*desktop-shell" "$dir/weston.log"; then
            exit 0
        fi
        alive "$(cat "$pid_file")" || break
        sleep 0.1
    done
    echo "weston did not start; its log:" >&2
    cat "$dir/weston.log" >&2 || true
    stop_compositor
    exit 1
    ;;
stop)
    stop_compositor
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
