#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb) with a window manager (openbox), for the
# tests that need what a desktop does and a bare display does not: frames and title bars around
# windows, and input focus given to the window clicked into.
#
#   with-window-manager.sh [--screen=WIDTHxHEIGHT] command [arguments...]
#
# The command and the window manager get a home folder of their own (tools/with-own-home.sh), where
# openbox keeps its log. The screen is 1920x1200 unless told otherwise. Exits 77 (a skip for
# ctest) when Xvfb or openbox is missing, except under CI, where tools/packages-test.txt installs
# them.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
    shift
    openbox --sm-disable > /dev/null 2>&1 &
    wm=$!
    trap 'kill "$wm" 2> /dev/null || true; wait "$wm" 2> /dev/null || true' EXIT
    # The window manager is running once it has announced itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
        sleep 0.1
    done
    # Tests that need the window manager check for it here.
    export SCORVANE_WINDOW_MANAGER=openbox
    status=0
    "$@" || status=$?
    exit "$status"
fi

screen="1920x1200"
if [[ "${1:-}" == --screen=* ]]; then
    screen="${1#--screen=}"
    shift
fi

# shellcheck source=tools/require-tools.sh
source "$(dirname "$0")/require-tools.sh"
require_tools xvfb-run openbox xprop

exec "$(dirname "$0")/with-own-home.sh" xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" "$0" --inside "$@"
