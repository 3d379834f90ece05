#!/usr/bin/env bash
# Typing a value into the plug-in's window inside jalv.gtk3, a GTK host that keeps the keyboard
# focus on its own window: on a virtual display with a window manager (run it through
# tools/with-window-manager.sh), the Tube module's DRIVE value is double-clicked, 6 and Return are
# typed with simulated key presses, and the plug-in must report the parameter at 6 dB to the host
# (jalv prints what the plug-in sends its window). Then Ctrl+Q, jalv's own shortcut, must reach
# jalv with the pointer still over the plug-in: the keyboard went back to the host.
#
#   jalv-typing.sh <the .lv2 bundle> <plug-in URI>
#
# Exits 77 (reported by ctest as skipped) when a tool is missing, except under CI, where the
# tools are installed and a missing one is a failure.
set -euo pipefail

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

cleanup() {
    if [ -n "$jalv_pid" ]; then
        kill "$jalv_pid" 2> /dev/null || true
        wait "$jalv_pid" 2> /dev/null || true
    fi
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2> /dev/null || true
        wait "$jackd_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
    rm -rf /dev/shm/jack*"$JACK_DEFAULT_SERVER"* 2> /dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        echo "---- $(basename "$log")"
        tail -n 40 "$log"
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

# -d prints every message between the plug-in and its window, among them the parameter changes
# the plug-in reports; line-buffered, so that the log is current while jalv runs.
stdbuf -oL jalv.gtk3 -d -x --jack-name "scorvane-$$" "$uri" > "$work/jalv.log" 2>&1 &
jalv_pid=$!

# The plug-in's own window: the innermost one of the editor's opening size, 1120 x 630.
editor=""
for _ in $(seq 150); do
    editor="$(xwininfo -root -tree 2> /dev/null | awk '/ 1120x630\+/ { id = $1 } END { print id }')"
    [ -n "$editor" ] && break
    kill -0 "$jalv_pid" 2> /dev/null || fail "jalv quit before showing the plug-in's window"
    sleep 0.2
done
[ -n "$editor" ] || fail "the plug-in's window did not appear in jalv"
sleep 2 # its first frames

# The Tube module's DRIVE value, at (292.5, 226) on the 1920 x 1080 design, scaled to 1120 x 630.
xdotool mousemove --window "$editor" 171 132
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 0.5
xdotool type --delay 60 "6"
xdotool key Return

stored=""
for _ in $(seq 50); do
    if grep -A 2 "ondrel:m1drive>" "$work/jalv.log" | grep -q 'patch:value "6.0"'; then
        stored=yes
        break
    fi
    sleep 0.1
done
[ -n "$stored" ] || fail "the value typed into the plug-in's window did not reach the parameter"

# The pointer stays over the plug-in; jalv's Ctrl+Q must quit it now that the keys are the host's.
xdotool key ctrl+q
for _ in $(seq 50); do
    kill -0 "$jalv_pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$jalv_pid" 2> /dev/null; then
    fail "after the entry, jalv's own shortcut (Ctrl+Q) did not reach jalv"
fi
wait "$jalv_pid" 2> /dev/null || true
jalv_pid=""

echo "the typed value reached the parameter in jalv.gtk3, and jalv had its keyboard back"
