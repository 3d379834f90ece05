#!/usr/bin/env bash
# Runs a command with a home folder of its own, an empty temporary one that is removed afterwards:
# HOME and the XDG folders (settings, caches, data, state, runtime) all point into it, so that
# what the programs of a test keep for the user (a window manager's log, GLib's settings cache, a
# preset folder) never lands in the real home.
#
#   with-own-home.sh command [arguments...]
set -euo pipefail

home="$(mktemp -d "${TMPDIR:-/tmp}/scorvane-home.XXXXXX")"
trap 'rm -rf "$home"' EXIT

export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache"
export XDG_DATA_HOME="$home/.local/share"
export XDG_STATE_HOME="$home/.local/state"
export XDG_RUNTIME_DIR="$home/.runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

status=0
"$@" || status=$?
exit "$status"
