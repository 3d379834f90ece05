#!/usr/bin/env bash
# The plug-in in Ardour, run headless: the built bundles go into the .vst3 and .lv2 folders of a
# temporary home, the VST3 is scanned once with Ardour's own scanner, then PluginsInArdour.lua
# creates a session (the "create" phase) and a second Ardour process reloads it ("reload").
#
#   run-ardour-test.sh <ardour7-lua> <ardour-vst3-scanner> <VST3 bundle> <LV2 bundle> <LV2 URI> <script>
set -euo pipefail

ardour_lua="$1"
vst3_scanner="$2"
vst3_bundle="$3"
lv2_bundle="$4"
lv2_uri="$5"
script="$6"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Ardour keeps its configuration, caches and plug-in lists below the home folder; the user's
# stay untouched.
export HOME="$work/home"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
cp -R "$vst3_bundle" "$HOME/.vst3/"
cp -R "$lv2_bundle" "$HOME/.lv2/"
vst3_copy="$HOME/.vst3/$(basename "$vst3_bundle")"

# Ardour takes a scanner's cache only when it is strictly newer than the module (whole seconds),
# and the copy and the scan easily fall within one second.
find "$vst3_copy" -type f -exec touch -d '10 minutes ago' {} +

# The scanner lives beside Ardour's private libraries.
if ! LD_LIBRARY_PATH="$(dirname "$vst3_scanner")" "$vst3_scanner" -q -f "$vst3_copy" > "$work/scan.log" 2>&1; then
    echo "FAIL: ardour-vst3-scanner could not scan $vst3_copy"
    cat "$work/scan.log"
    exit 1
fi

vst3_name="$(basename "$vst3_bundle" .vst3)"
session="$work/session"

run_phase() {
    local phase="$1"
    local status=0
    "$ardour_lua" "$script" "$phase" "$session" "$vst3_name" "$lv2_uri" < /dev/null > "$work/$phase.log" 2>&1 \
        || status=$?
    echo "==== Ardour, $phase phase (exit $status)"
    cat "$work/$phase.log"

    if [ "$status" -ne 0 ] || ! grep -qx "PHASE $phase PASSED" "$work/$phase.log"; then
        echo "FAIL: the $phase phase did not pass"
        exit 1
    fi
    # Ardour reports what goes wrong inside it, with plug-ins among others, as errors.
    if grep -q '^\[ERROR\]' "$work/$phase.log"; then
        echo "FAIL: Ardour reported errors in the $phase phase"
        exit 1
    fi
}

run_phase create

# The LV2 keeps its state through the LV2 state interface; Ardour stores it in the session's
# plugins folder.
if ! grep -rqs "${lv2_uri}:StateString" "$session/plugins"; then
    echo "FAIL: the saved session holds no LV2 state of $lv2_uri"
    exit 1
fi
echo "ok    the saved session holds the LV2's state"

run_phase reload
echo "Ardour ran both plug-ins, changed a module of each through the host and reloaded the session with their state"
