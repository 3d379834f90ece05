#!/usr/bin/env bash
# Typing values into the plug-in's window inside jalv.gtk3, a GTK host that keeps the keyboard
# focus on its own window, and jalv's own shortcut afterwards: on a virtual display with a window
# manager (run it through tools/with-window-manager.sh), keys and clicks are simulated with xdotool
# and jalv prints what the plug-in reports to its window (the parameter changes among it).
#
# Three runs of jalv, each ending with Ctrl+Q (jalv's quit) sent with the pointer still over the
# plug-in, which must reach jalv: the plug-in holds the keyboard only while an entry needs it.
#   1. values typed into labels one after another: Tube DRIVE 6, Tube OUT -3, Tube OUT 12 ended
#      with Escape (which changes nothing), Tape DRIVE 9; each value must reach its parameter.
#   2. a drag of the Tube MIX knob.
#   3. a click on the window's background.
#
#   jalv-typing.sh <the .lv2 bundle> <plug-in URI>
#
# Exits 77 (reported by ctest as skipped) when a tool is missing, except under CI, where the
# tools are installed and a missing one is a failure.
set -Eeuo pipefail

bundle="$1"
uri="$2"

# shellcheck source=tools/require-tools.sh
source "$(dirname "$0")/../../tools/require-tools.sh"
require_tools jackd jack_wait jalv.gtk3 xdotool xwininfo
if [ -z "${DISPLAY:-}" ] || [ -z "${SCORVANE_WINDOW_MANAGER:-}" ]; then
    echo "skipped: needs a display with a window manager (tools/with-window-manager.sh)"
    exit 77
fi

work="$(mktemp -d)"
jackd_pid=""
jalv_pid=""
log=""

stop_jalv() {
    if [ -n "$jalv_pid" ]; then
        kill "$jalv_pid" 2> /dev/null || true
        wait "$jalv_pid" 2> /dev/null || true
        jalv_pid=""
    fi
}

cleanup() {
    stop_jalv
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2> /dev/null || true
        wait "$jackd_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
    rm -rf /dev/shm/jack*"$JACK_DEFAULT_SERVER"* 2> /dev/null || true
}
trap cleanup EXIT
# A step that fails on its own (an X tool, say) names itself.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited with $?"' ERR

fail() {
    echo "FAIL: $*"
    for each in "$work"/*.log; do
        echo "---- $(basename "$each")"
        tail -n 40 "$each"
    done
    exit 1
}

export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
export JACK_DEFAULT_SERVER="scorvane-jalv-typing-$$"
export JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy --rate 48000 --period 256 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 10 > "$work/jack_wait.log" 2>&1 || fail "jackd with the dummy driver did not start"

editor=""

# Starts jalv and finds the plug-in's own window: the innermost one of the editor's opening size,
# 1120 x 630, on which the points below are given (the 1920 x 1080 design scaled by 7/12).
start_jalv() {
    log="$work/jalv-$1.log"
    # -d prints every message between the plug-in and its window, among them the parameter
    # changes the plug-in reports; line-buffered, so that the log is current while jalv runs.
    stdbuf -oL jalv.gtk3 -d -x --jack-name "scorvane-$$-$1" "$uri" > "$log" 2>&1 &
    jalv_pid=$!

    editor=""
    for _ in $(seq 300); do
        editor="$(xwininfo -root -tree 2> /dev/null | awk '/ 1120x630\+/ { id = $1 } END { print id }')"
        [ -n "$editor" ] && break
        kill -0 "$jalv_pid" 2> /dev/null || fail "jalv quit before showing the plug-in's window"
        sleep 0.2
    done
    [ -n "$editor" ] || fail "the plug-in's window did not appear in jalv"
    # Its first frames, and the host's window taking the focus from the window manager.
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus 2> /dev/null || echo 0)" != 0 ] && break
        sleep 0.1
    done
    sleep 2
}

# Waits (up to ten seconds) for the plug-in to report a value of a parameter (reported m1drive 6.0),
# or any value of it (reported m1mix).
reported() {
    local value="patch:value \""
    [ -n "${2:-}" ] && value="$value$2\""
    for _ in $(seq 100); do
        grep -A 2 "ondrel:$1>" "$log" | grep -q -- "$value" && return 0
        sleep 0.1
    done
    return 1
}

# Double-clicks the value label at a point, types the text and ends the entry with a key.
type_into() {
    local x="$1" y="$2" text="$3" key="$4"
    xdotool mousemove --window "$editor" "$x" "$y" sleep 0.3 click --repeat 2 --delay 80 1
    sleep 0.6
    xdotool type --delay 60 -- "$text"
    sleep 0.2
    xdotool key "$key"
}

# Whether an X window is the plug-in's or one inside it.
in_editor() {
    local window=$(( $1 ))
    while [ "$window" != 0 ]; do
        [ "$window" = $(( editor )) ] && return 0
        window="$(xwininfo -children -id "$window" 2> /dev/null | awk '/Parent window id:/ { print $4 }')"
        [ -n "$window" ] || return 1
        window=$(( window ))
    done
    return 1
}

# Jalv's Ctrl+Q must reach jalv with the pointer still over the plug-in, once the plug-in has
# handed the keyboard back: a click takes the X focus to the plug-in's window until the plug-in,
# late on a busy machine, has seen the click end.
quits_on_ctrl_q() {
    local focus=0
    for _ in $(seq 100); do
        focus="$(xdotool getwindowfocus -f 2> /dev/null || echo 0)"
        [ "$focus" != 0 ] && ! in_editor "$focus" && break
        sleep 0.1
    done
    if [ "$focus" = 0 ] || in_editor "$focus"; then
        fail "after $1, the plug-in kept the keyboard focus"
    fi
    xdotool key ctrl+q
    for _ in $(seq 100); do
        kill -0 "$jalv_pid" 2> /dev/null || break
        sleep 0.1
    done
    if kill -0 "$jalv_pid" 2> /dev/null; then
        fail "after $1, jalv's own shortcut (Ctrl+Q) did not reach jalv"
    fi
    wait "$jalv_pid" 2> /dev/null || true
    jalv_pid=""
}

start_jalv entries
type_into 171 132 6 Return
reported m1drive 6.0 || fail "the value typed into Tube DRIVE did not reach the parameter"
type_into 325 132 -3 Return
reported m1out -3.0 || fail "the value typed into Tube OUT, the second label, did not reach the parameter"
type_into 325 132 12 Escape
type_into 149 326 9 Return
reported m2drive 9.0 || fail "the value typed into Tape DRIVE, the third label, did not reach the parameter"
if grep -A 2 "ondrel:m1out>" "$log" | grep -q 'patch:value "12.0"'; then
    fail "the entry ended with Escape changed Tube OUT"
fi
quits_on_ctrl_q "the entries"

start_jalv drag
xdotool mousemove --window "$editor" 247 164 sleep 0.3 mousedown 1 sleep 0.1 \
    mousemove_relative -- 0 -20 sleep 0.1 mousemove_relative -- 0 -20 sleep 0.1 mouseup 1
reported m1mix || fail "the drag did not move Tube MIX"
quits_on_ctrl_q "a knob drag"

start_jalv background
xdotool mousemove --window "$editor" 35 315 sleep 0.3 click 1
quits_on_ctrl_q "a click on the background"

echo "values typed into three labels in a row reached their parameters in jalv.gtk3, Escape changed nothing, and jalv had its keyboard back after the entries, a knob drag and a background click"
