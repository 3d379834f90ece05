#!/usr/bin/env bash
# The Standalone app's window at its largest must fit the screen: on a 1920 x 1080 display with a
# window manager (run it through tools/with-window-manager.sh --screen=1920x1080), the window is
# asked for far more than the screen, the way a window manager's maximise or a resize does, and
# the whole window (the frame the window manager adds, the app's title bar and the banner for a
# muted input included) must stay within the screen.
# Usage: run-standalone-screen-test.sh <standalone executable>
set -euo pipefail

app="$(realpath "$1")"
title="Scorvane Ondrel"

# shellcheck source=tools/require-tools.sh
source "$(dirname "$0")/../../tools/require-tools.sh"
require_tools xdotool xwininfo xprop
if [ -z "${DISPLAY:-}" ] || [ -z "${SCORVANE_WINDOW_MANAGER:-}" ]; then
    echo "skipped: needs a display with a window manager (tools/with-window-manager.sh)"
    exit 77
fi

home="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill -INT "$pid" 2> /dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2> /dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

(cd "$home" && HOME="$home" exec "$app") > "$home/standalone.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 100); do
    window="$(xdotool search --name "^$title\$" 2> /dev/null | head -n 1)" && [ -n "$window" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "FAIL: the Standalone window did not appear"
    cat "$home/standalone.log"
    exit 1
fi
sleep 1

read -r screen_width screen_height < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')

window_size() {
    xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}

read -r first_width first_height < <(window_size)
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" $((screen_width * 2)) $((screen_height * 2))

# The app answers the request with a size of its own, on a busy machine late: the size counts once
# it has changed and then held for a second (or after 30 s, as it is).
width="$first_width"
height="$first_height"
held=0
for _ in $(seq 150); do
    sleep 0.2
    read -r now_width now_height < <(window_size)
    if [ "$now_width" = "$width" ] && [ "$now_height" = "$height" ]; then
        held=$((held + 1))
    else
        held=0
    fi
    width="$now_width"
    height="$now_height"
    if [ "$held" -ge 5 ] && { [ "$width" != "$first_width" ] || [ "$height" != "$first_height" ]; }; then
        break
    fi
done
# The frame the window manager draws around the window: left, right, top, bottom.
extents="$(xprop -id "$window" _NET_FRAME_EXTENTS 2> /dev/null | sed -n 's/.*= //p' | tr -d ' ')"
IFS=, read -r left right top bottom <<< "${extents:-0,0,0,0}"
outer_width=$((width + left + right))
outer_height=$((height + top + bottom))

echo "screen ${screen_width}x${screen_height}; window at its largest ${outer_width}x${outer_height} with its frame"
if [ "$outer_width" -gt "$screen_width" ] || [ "$outer_height" -gt "$screen_height" ]; then
    echo "FAIL: the Standalone window outgrows the screen"
    exit 1
fi
# Not shrunk to nothing either: it takes what the screen offers, up to the editor's largest size.
if [ "$outer_height" -lt $((screen_height * 9 / 10)) ] && [ "$outer_width" -lt $((screen_width * 9 / 10)) ]; then
    echo "FAIL: the Standalone window does not grow to the screen"
    exit 1
fi
echo "the Standalone window at its largest fits the screen"
