#!/usr/bin/env bash
# Plays one scenario of a scenario table against the program on the desktop that desktop.sh
# started, with real key and mouse events, and checks after each step what the window manager
# decides: the active window, the stacking order of the program's windows, that every window's
# frame lies on the screen, and whether the program still runs.
#
#   run_scenario.sh TABLE NAME PROGRAM DATABASE_DIR DESKTOP_DIR
#
# TABLE holds lines `name | input | active | stacking, bottom to top | process [| marks]`; the
# lines of one name are its steps, in order. Windows are named by their role (the window's name in the
# program: Form1, Form3, ..., MsgBox for a message box); `-` stands for none. Inputs:
#   start [screen=WxH] [managers=M,...] [reader=orca] [VAR=VALUE]...
#                                       start the program on a copy of the database in DATABASE_DIR
#                                       (a scenario runs under the window managers named, or all);
#                                       with reader=orca, under the screen reader Orca, which
#                                       screen_reader.sh starts first and the scenario's end stops
#   key KEY...                          xdotool key names, pressed in turn
#   type TEXT                           typed character by character
#   click ROLE X% Y% [COUNT]            a click (COUNT 2: double-click) in ROLE's client area
#   await TEXT                          no input: waits for a line of the program's output that
#                                       holds TEXT (what a step's own work logs when it ends, for
#                                       work that runs off the event thread)
#   hear TEXT                           no input: waits for the screen reader to say TEXT (a part
#                                       of one utterance, as its log gives it) after the input of
#                                       the last step that had one, or after what the last `hear`
#                                       heard, so that a row of them hears things in that order
#   focus ROLE: NAME                    no input: waits for the screen reader to be told that the
#                                       focus moved to the object of that role and name (a list
#                                       item, say, rather than its list), after the same point as
#                                       `hear`; it takes the place of nothing heard
# Process: `running`, or `ended STATUS`. Marks, where a step gives them, are what the program tells
# the window manager of its windows, bottom to top, as ROLE:MARK[,MARK] for each window that has
# any (`-` for none): `off-task-bar` for a window kept out of the task bar
# (_NET_WM_STATE_SKIP_TASKBAR, as the manager holds it), `untitled` for a blank caption
# (_NET_WM_NAME), `startup-id` for the window that carries the launch's startup notification id
# (_NET_STARTUP_ID). Each step's expectations are polled for up to
# ORVANE_DESKTOP_TIMEOUT seconds (default 20). Exit status 77 tells ctest the desktop, or the
# screen reader a scenario asks for, is missing.
set -uo pipefail

[ $# -eq 5 ] || { echo "usage: $0 TABLE NAME PROGRAM DATABASE_DIR DESKTOP_DIR" >&2; exit 2; }
table=$1 name=$2 program=$3 database=$4 desktop=$5
timeout=${ORVANE_DESKTOP_TIMEOUT:-20}

if [ -f "$desktop/unavailable" ]; then
    echo "skipped: $(cat "$desktop/unavailable")"
    exit 77
fi
[ -f "$desktop/display" ] || { echo "no desktop running in $desktop" >&2; exit 1; }
export DISPLAY
DISPLAY=$(cat "$desktop/display")

here=$(dirname "$0")
app=""
work=""
reader=""
cleanup() {
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
        kill -KILL "$app" 2>/dev/null
        wait "$app" 2>/dev/null
    fi
    [ -n "$reader" ] && bash "$here/screen_reader.sh" stop "$reader" >/dev/null
    [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

trim() {
    local text=$*
    text=${text#"${text%%[![:space:]]*}"}
    echo "${text%"${text##*[![:space:]]}"}"
}

# The program's managed windows, bottom to top, as "id role" lines.
program_windows() {
    local ids clients id props pid role
    # xfwm4 writes the stacking list only once it has stacked two windows: until then the list of
    # its windows stands in for it. A window the manager has let go of is in that list no more.
    clients=" $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*window id # //p' | tr -d ',') "
    ids=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*window id # //p' | tr ',' ' ')
    [ -n "$ids" ] || ids=$clients
    for id in $ids; do
        [[ $clients == *" $id "* ]] || continue
        props=$(xprop -id "$id" _NET_WM_PID WM_WINDOW_ROLE 2>/dev/null) || continue
        pid=$(sed -n 's/^_NET_WM_PID(CARDINAL) = //p' <<<"$props")
        [ "$pid" = "$app" ] || continue
        role=$(sed -n 's/^WM_WINDOW_ROLE(STRING) = "\(.*\)"/\1/p' <<<"$props")
        echo "$id ${role:-?}"
    done
}

window_of() {
    program_windows | awk -v role="$1" '$2 == role { print $1 }' | tail -n 1
}

# Whether the program has ended; sets `ended` to its status when it has.
ended=""
check_ended() {
    [ -n "$ended" ] && return 0
    [ -n "$app" ] || return 1
    if [ -e "/proc/$app" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$app/status" 2>/dev/null; then
        return 1
    fi
    wait "$app"
    ended=$?
    return 0
}

# The marks of the program's windows, bottom to top (see above).
window_marks() {
    local id role props list=()
    while read -r id role; do
        [ -n "$id" ] || continue
        props=$(xprop -id "$id" _NET_WM_STATE _NET_WM_NAME _NET_STARTUP_ID 2>/dev/null) || continue
        local marks=()
        grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$props" && marks+=(off-task-bar)
        grep -q '^_NET_WM_NAME([A-Z0-9_]*) = "[[:space:]]*"$' <<<"$props" && marks+=(untitled)
        grep -q '^_NET_STARTUP_ID([A-Z0-9_]*) = ' <<<"$props" && marks+=(startup-id)
        [ ${#marks[@]} -eq 0 ] || list+=("$role:$(IFS=,; echo "${marks[*]}")")
    done <<<"$(program_windows)"
    [ ${#list[@]} -gt 0 ] && echo "${list[*]}" || echo -
}

# The observed state: active window, stacking, process, and the frames that lie off the screen.
observe() {
    local windows active_id
    windows=$(program_windows)
    # The active window is the property's first value (xfwm4 writes a second one, none).
    active_id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \([^,]*\).*/\1/p')
    active=$(awk -v id="$active_id" '$1 == id { print $2 }' <<<"$windows")
    active=${active:--}
    stacking=$(awk '{ print $2 }' <<<"$windows" | xargs)
    stacking=${stacking:--}
    if check_ended; then process="ended $ended"; else process=running; fi
    offscreen=""
    local area id role
    area=$(xprop -root _NET_WORKAREA | sed -n 's/.* = //p' | cut -d, -f1-4 | tr -d ' ')
    while read -r id role; do
        [ -n "$id" ] || continue
        local info extents x y w h l r t b
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
        y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
        w=$(sed -n 's/.*Width: *//p' <<<"$info")
        h=$(sed -n 's/.*Height: *//p' <<<"$info")
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' ')
        IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
        if ! fits "$((x - l))" "$((w + l + r))" "$(cut -d, -f1,3 <<<"$area")" ||
            ! fits "$((y - t))" "$((h + t + b))" "$(cut -d, -f2,4 <<<"$area")"; then
            offscreen+="$role frame $((w + l + r))x$((h + t + b))+$((x - l))+$((y - t)) "
        fi
    done <<<"$windows"
}

# A frame along one axis lies in the area: wholly when it is not larger, else from its start. A
# scaled window is placed in whole units of its scale, so its frame may be a pixel or two out.
fits() {
    local start=$1 size=$2 area_start=${3%,*} area_size=${3#*,} slack=2
    if [ "$size" -le "$area_size" ]; then
        [ "$start" -ge $((area_start - slack)) ] &&
            [ $((start + size)) -le $((area_start + area_size + slack)) ]
    else
        [ "$start" -ge $((area_start - slack)) ] && [ "$start" -le $((area_start + slack)) ]
    fi
}

expect() {
    local want_active=$1 want_stacking=$2 want_process=$3 want_marks=$4
    local deadline=$((SECONDS + timeout))
    while :; do
        observe
        marks=""
        [ -z "$want_marks" ] || marks=$(window_marks)
        if [ "$active" = "$want_active" ] && [ "$stacking" = "$want_stacking" ] &&
            [ "$process" = "$want_process" ] && [ -z "$offscreen" ] &&
            [ "$marks" = "$want_marks" ]; then
            return 0
        fi
        [ $SECONDS -lt $deadline ] || break
        sleep 0.1
    done
    echo "FAILED after: $input" >&2
    echo "  expected: active $want_active | stacking $want_stacking | $want_process" >&2
    echo "  observed: active $active | stacking $stacking | $process" >&2
    [ -z "$want_marks" ] || echo "  marks: expected $want_marks, observed $marks" >&2
    [ -z "$offscreen" ] || echo "  off the screen: $offscreen" >&2
    return 1
}

start_program() {
    local setting environment=() with_reader=""
    for setting in "$@"; do
        case $setting in
        screen=* | managers=*) ;; # the desktop's, chosen by the test's set-up
        reader=orca) with_reader=orca ;;
        reader=*) echo "unknown screen reader: $setting" >&2; exit 2 ;;
        *=*) environment+=("$setting") ;;
        esac
    done
    # The X platform's keyboard library (libxkbcommon) copies names with strndup from buffers
    # that hold no terminating NUL, which the sanitizers' strict string checks report as an
    # overflow inside that library; the other checks stay on.
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        environment+=("ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0")
    fi
    work=$(mktemp -d "$desktop/run.XXXXXX")
    if [ -n "$with_reader" ]; then
        start_reader
        environment=("${reader_environment[@]}" "${environment[@]}")
    fi
    mkdir "$work/db"
    # The index and data files only: the scratch file is each run's own. The program takes no
    # symbolic links for its files; hard links cost nothing where they can be made.
    local files=("$database"/*.map "$database"/*.db)
    cp -l "${files[@]}" "$work/db/" 2>/dev/null || cp "${files[@]}" "$work/db/"
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb "${environment[@]}" "$program" \
        >"$work/program.log" 2>&1 9>&-) &
    app=$!
}

# Starts the screen reader for this scenario; `reader_environment` is what the program must be
# started with. Orca runs once per user, so the scenarios that use it, on whichever desktop, take
# turns: each holds a lock (on descriptor 9, which no program started here inherits) until it ends.
reader_environment=()
start_reader() {
    exec 9>"/tmp/orvane-screen-reader-$(id -u).lock"
    if ! flock -n 9; then
        echo "waiting for the screen reader of another scenario"
        flock 9
    fi
    reader=$work/reader
    bash "$here/screen_reader.sh" start "$reader" "$DISPLAY" 9>&- || exit 1
    if [ -f "$reader/unavailable" ]; then
        echo "skipped: $(cat "$reader/unavailable")"
        exit 77
    fi
    mapfile -t reader_environment <"$reader/environment"
    speech_log=$(cat "$reader/speech_log")
    heard=$(stat -c %s "$speech_log")
}

# What the screen reader said after byte `heard` of its log: a line "END<tab>TEXT" for each
# utterance, END being the byte that ends its line. Only whole lines count; one being written is
# read on the next call.
speech_log=""
heard=0
spoken() {
    local size lines
    size=$(stat -c %s "$speech_log")
    lines=$(tail -c +$((heard + 1)) "$speech_log" | head -c $((size - heard)) | tr -cd '\n' | wc -c)
    # Orca logs `SPEECH OUTPUT: 'TEXT'`, then the voice's name when not the default one, then the
    # voice's settings ({...}) or None.
    tail -c +$((heard + 1)) "$speech_log" | head -n "$lines" | LC_ALL=C awk -v start="$heard" '
        { end += length($0) + 1 }
        /SPEECH OUTPUT: '\''/ {
            text = $0
            sub(/^.*SPEECH OUTPUT: '\''/, "", text)
            sub(/'\''( voice=[a-z_]+)? ?(\{.*\}|None)?$/, "", text)
            print start + end "\t" text
        }'
}

# Marks what the screen reader said so far as said before the step whose input comes next.
mark_speech() {
    [ -z "$speech_log" ] || heard=$(stat -c %s "$speech_log")
}

hear() {
    [ -n "$speech_log" ] || { echo "hear needs the screen reader: start with reader=orca" >&2; exit 2; }
    local deadline=$((SECONDS + timeout)) end
    while :; do
        end=$(spoken | TEXT=$1 awk -F '\t' 'index($2, ENVIRON["TEXT"]) { print $1; exit }')
        if [ -n "$end" ]; then
            heard=$end
            return 0
        fi
        [ $SECONDS -lt $deadline ] || break
        sleep 0.1
    done
    echo "FAILED: the screen reader did not say: $1" >&2
    echo "  it said, since the previous step:" >&2
    spoken | cut -f 2- | sed 's/^/    /' | grep . >&2 || echo "    nothing" >&2
    return 1
}

# Orca logs each event it gets as `EVENT MANAGER: TYPE for [ROLE | NAME] in [application | ...]`.
told_focus() {
    [ -n "$speech_log" ] || { echo "focus needs the screen reader: start with reader=orca" >&2; exit 2; }
    local role=${1%%: *} name=${1#*: } deadline=$((SECONDS + timeout))
    local event="EVENT MANAGER: object:state-changed:focused for [$role | $name] in "
    until tail -c +$((heard + 1)) "$speech_log" | grep -qF -- "$event"; do
        if [ $SECONDS -ge $deadline ]; then
            echo "FAILED: the screen reader was not told the focus moved to [$role | $name]" >&2
            echo "  it was told of focus on:" >&2
            tail -c +$((heard + 1)) "$speech_log" |
                sed -n 's/.*EVENT MANAGER: object:state-changed:focused for \(\[[^]]*\]\) in .*/    \1/p' |
                sort -u >&2
            return 1
        fi
        sleep 0.1
    done
}

await_output() {
    local deadline=$((SECONDS + timeout))
    until grep -qF -- "$1" "$work/program.log"; do
        if [ $SECONDS -ge $deadline ]; then
            echo "FAILED: the program's output never held: $1" >&2
            cat "$work/program.log" >&2
            return 1
        fi
        sleep 0.1
    done
}

click() {
    local id info w h
    id=$(window_of "$1")
    [ -n "$id" ] || { echo "no window $1 to click in" >&2; return 1; }
    info=$(xwininfo -id "$id")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    xdotool mousemove --window "$id" $((w * ${2%\%} / 100)) $((h * ${3%\%} / 100)) \
        click --repeat "${4:-1}" --delay 120 1
}

steps=0
while IFS='|' read -r -u 3 step input want_active want_stacking want_process want_marks; do
    [ "$(trim "$step")" = "$name" ] || continue
    input=$(trim "$input")
    read -r verb arguments <<<"$input"
    case $verb in hear | await | focus) ;; *) mark_speech ;; esac
    case $verb in
    start) read -ra words <<<"$arguments"; start_program "${words[@]+"${words[@]}"}" ;;
    key) read -ra words <<<"$arguments"; xdotool key --delay 80 "${words[@]}" ;;
    type) xdotool type --delay 80 "$arguments" ;;
    click) read -ra words <<<"$arguments"; click "${words[@]}" || exit 1 ;;
    await) await_output "$arguments" || exit 1 ;;
    hear) hear "$arguments" || exit 1 ;;
    focus) told_focus "$arguments" || exit 1 ;;
    *) echo "unknown input: $input" >&2; exit 2 ;;
    esac
    echo "$input"
    if ! expect "$(trim "$want_active")" "$(trim "$want_stacking")" "$(trim "$want_process")" \
        "$(trim "${want_marks:-}")"; then
        [ -n "$work" ] && cat "$work/program.log" >&2
        exit 1
    fi
    steps=$((steps + 1))
done 3< <(grep -v '^[[:space:]]*\(#\|$\)' "$table")

[ $steps -gt 0 ] || { echo "no steps for scenario $name in $table" >&2; exit 2; }
echo "scenario $name: $steps steps as expected"
