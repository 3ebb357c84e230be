# Sourced by the scripts that start a service for the tests (print server, desktop, compositor):
# each records its process in a pid file and stops it by that id, never by name.

# A process that runs and has not ended (an ended child lingers until reaped).
alive() {
    [ -e "/proc/$1" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

# Stops the process recorded in PID_FILE if it still runs and is still the program NAME (a pid
# may have been taken by another program since), waiting up to ten seconds before killing it;
# removes the pid file. True when there was such a process.
stop_recorded() {
    local pid_file=$1 name=$2 pid
    [ -f "$pid_file" ] || return 1
    pid=$(cat "$pid_file")
    rm -f "$pid_file"
    [ -n "$pid" ] && alive "$pid" && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] ||
        return 1
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
        alive "$pid" || return 0
        sleep 0.1
    done
    echo "$name ($pid) did not stop; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
}
