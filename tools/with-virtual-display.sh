#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb), for the tests that open windows.
# A bare X server has never seen a window manager, so the atoms every desktop has interned
# (WM_PROTOCOLS and friends) do not exist; the framework looks them up without creating them and
# then sets a window property named by a null atom, which the server refuses with a fatal error.
# Naming a root-window property after each of them creates them, as a window manager's start
# would; -noreset keeps them when that client disconnects.
# The command also gets a home folder of its own (tools/with-own-home.sh).
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
    shift
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
                _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO \
                _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE; do
        xprop -root -f "$atom" 8s -set "$atom" "$atom"
    done
    exec "$@"
fi

exec "$(dirname "$0")/with-own-home.sh" xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$0" --inside "$@"
