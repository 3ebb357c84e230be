#!/usr/bin/env bash
# Runs one step of a long make target quietly: says in one line what the step does, keeps what the
# command writes in a log, and shows the log only when the command fails, ending with its status.
#   scripts/quiet-step.sh WHAT COMMAND [ARGUMENT...]
set -uo pipefail

what=${1:?usage: $0 WHAT COMMAND [ARGUMENT...]}
shift
echo "$what"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "failed ($status): $what" >&2
fi
exit "$status"
