#!/usr/bin/env bash
# A print server of its own for the printing tests: a CUPS scheduler with its configuration, spool
# and socket inside DIR, and one queue, made the default, that writes each job as a PDF file.
# Nothing outside DIR is touched, so several build trees can test at the same time.
#
#   print_server.sh start DIR [QUEUE]   start the scheduler and add the queue (default orvane_test)
#   print_server.sh stop DIR            stop the scheduler started by `start`
#
# Clients reach it with CUPS_SERVER=DIR/cups.sock; the queue writes DIR/job.pdf. When the machine
# cannot run it (not root, CUPS not installed) `start` writes the reason to DIR/unavailable and
# succeeds, and the tests skip.
set -euo pipefail
export PATH=$PATH:/usr/sbin:/sbin

usage() {
    echo "usage: $0 start|stop DIR [QUEUE]" >&2
    exit 2
}

[ $# -ge 2 ] || usage
command=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
queue=${3:-orvane_test}
socket=$dir/cups.sock
pid_file=$dir/cupsd.pid
model=lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd

# shellcheck source=../fixture_process.sh
. "$(dirname "$0")/../fixture_process.sh"

stop_server() {
    if stop_recorded "$pid_file" cupsd; then
        echo "print server stopped"
    fi
}

unavailable() {
    echo "$1" >"$dir/unavailable"
    echo "print server unavailable: $1"
    exit 0
}

write_configuration() {
    mkdir -p "$dir/etc" "$dir/state" "$dir/cache" "$dir/spool" "$dir/tmp" "$dir/log"
    # Filters run as the lp user and keep their temporary files here.
    chgrp lp "$dir/tmp" 2>/dev/null && chmod 1770 "$dir/tmp" || chmod 1777 "$dir/tmp"
    cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
EOF
    cat >"$dir/etc/cupsd.conf" <<EOF
LogLevel info
Listen $socket
Browsing Off
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    rm -f "$dir/etc/printers.conf" "$dir/etc/printers.conf.O"
}

start_server() {
    rm -f "$dir/unavailable" "$dir/job.pdf"
    [ "$(id -u)" -eq 0 ] || unavailable "the print server needs root to run its filters as lp"
    for tool in cupsd lpadmin lpstat; do
        command -v "$tool" >/dev/null || unavailable "$tool is not installed (Debian packages cups, cups-client)"
    done
    # A socket path longer than this does not fit the address of a local socket.
    if [ ${#socket} -gt 100 ]; then
        echo "the build directory is too deep for a local socket: $socket" >&2
        exit 1
    fi

    stop_server >/dev/null # one left over from an interrupted run
    write_configuration
    export CUPS_SERVER=$socket

    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$pid_file"
    for _ in $(seq 300); do
        if [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; then
            break
        fi
        if ! alive "$(cat "$pid_file")"; then
            echo "cupsd ended at start:" >&2
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            exit 1
        fi
        sleep 0.1
    done
    if [ "$(lpstat -r 2>/dev/null)" != "scheduler is running" ]; then
        echo "cupsd did not answer within 30 seconds" >&2
        stop_server
        exit 1
    fi

    # The model is the generic PDF printer of cups-filters: the job file is a PDF document.
    if ! lpadmin -p "$queue" -E -v "file://$dir/job.pdf" -m "$model" 2>"$dir/log/lpadmin.out" ||
        ! lpadmin -d "$queue"; then
        cat "$dir/log/lpadmin.out" >&2
        stop_server
        exit 1
    fi
    echo "print server running: CUPS_SERVER=$socket, default queue $queue writing $dir/job.pdf"
}

case $command in
start) start_server ;;
stop) stop_server ;;
*) usage ;;
esac
