#!/usr/bin/env bash
# tools/install-user.sh and tools/uninstall.sh under a temporary home: the install puts the
# plug-ins, the app and its menu entry where users and hosts look, prints their paths in a form
# a shell takes back, installs again over itself, and the uninstall leaves the home exactly as it
# was: once a home that already holds other plug-ins and programs, once an empty one.
#
#   check-user-install.sh <tools folder> <build folder>
set -euo pipefail

tools="$1"
build="$2"

product="Scorvane Ondrel"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every path below the home with its type, permissions and content.
snapshot() {
    (cd "$HOME" && find . -mindepth 1 -printf '%p %y %m\n' | LC_ALL=C sort
     find . -type f -exec md5sum {} + | LC_ALL=C sort -k2)
}

check_installed() {
    local output="$1"
    local expected=(
        "$HOME/.vst3/$product.vst3"
        "$HOME/.lv2/$product.lv2"
        "$HOME/.local/bin/scorvane-ondrel"
        "$HOME/.local/lib/scorvane-ondrel"
        "$HOME/.local/share/applications/scorvane-ondrel.desktop")
    local path
    for path in "${expected[@]}"; do
        [ -e "$path" ] || fail "$path was not installed"
        grep -qF -- "$(printf '%q' "$path")" <<< "$output" || fail "the install did not print $path in a form a shell takes"
    done
    [ -f "$HOME/.vst3/$product.vst3/Contents/$(uname -m)-linux/$product.so" ] || fail "the VST3 bundle has no binary"
    [ -f "$HOME/.lv2/$product.lv2/manifest.ttl" ] || fail "the LV2 bundle has no manifest"
    [ -x "$HOME/.local/lib/scorvane-ondrel/$product" ] || fail "the app is not executable"
    [ -f "$HOME/.local/share/icons/hicolor/scalable/apps/scorvane-ondrel.svg" ] || fail "no menu icon"
    local exec="$HOME/.local/bin/scorvane-ondrel"
    case "$exec" in *" "*) exec="\"$exec\"" ;; esac
    grep -qxF "Exec=$exec" "$HOME/.local/share/applications/scorvane-ondrel.desktop" \
        || fail "the menu entry does not start $exec"
}

round_trip() {
    local before output
    before="$(snapshot)"

    output="$(bash "$tools/install-user.sh" "$build")" || { echo "$output"; fail "the install failed"; return; }
    echo "$output"
    check_installed "$output"

    output="$(bash "$tools/install-user.sh" "$build")" || { echo "$output"; fail "installing again failed"; return; }
    check_installed "$output"

    bash "$tools/uninstall.sh" || fail "the uninstall failed"
    diff <(echo "$before") <(echo "$(snapshot)") || fail "the uninstall did not leave the home as it was before the install"
}

export PATH="/usr/local/bin:/usr/bin:/bin"
unset XDG_DATA_HOME

echo "== a home with other plug-ins and programs"
export HOME="$work/home with space"
mkdir -p "$HOME/.vst3/Other.vst3/Contents" "$HOME/.lv2/other.lv2" "$HOME/.local/bin" \
    "$HOME/.local/share/applications" "$HOME/.config"
echo other > "$HOME/.vst3/Other.vst3/Contents/file"
echo other > "$HOME/.lv2/other.lv2/manifest.ttl"
printf '#!/bin/sh\n' > "$HOME/.local/bin/other-tool"
chmod +x "$HOME/.local/bin/other-tool"
echo "[Desktop Entry]" > "$HOME/.local/share/applications/other.desktop"
round_trip

echo "== an empty home"
export HOME="$work/empty-home"
mkdir -p "$HOME"
round_trip
[ -z "$(ls -A "$HOME")" ] || fail "the uninstall left $(ls -A "$HOME") in an empty home"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "install and uninstall for a user leave the home as it was"
