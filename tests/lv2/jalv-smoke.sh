#!/usr/bin/env bash
# LV2 smoke test in a host nobody on the team wrote: jalv runs the built bundle as a JACK client
# on a private jackd with the dummy driver, and the loop probe sends a stereo sine through it.
#
#   jalv-smoke.sh <loop-probe> <the .lv2 bundle> <plug-in URI>
#
# Exits 77 (reported by ctest as skipped) when jackd or jalv is missing, except under CI, where
# the tools are installed and a missing one is a failure.
set -euo pipefail

probe="$1"
bundle="$2"
uri="$3"

for tool in jackd jalv jack_wait; do
    if ! command -v "$tool" > /dev/null; then
        if [ "${CI:-}" = "true" ]; then
            echo "FAIL: $tool is not installed (tools/install-dependencies.sh installs it)"
            exit 1
        fi
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

work="$(mktemp -d)"
jackd_pid=""
jalv_pid=""
jalv_stdin=""

cleanup() {
    # Closing jalv's input is its way to quit; jackd stops on a signal.
    if [ -n "$jalv_stdin" ]; then exec {jalv_stdin}>&-; fi
    if [ -n "$jalv_pid" ]; then
        for _ in $(seq 50); do kill -0 "$jalv_pid" 2> /dev/null || break; sleep 0.1; done
        kill "$jalv_pid" 2> /dev/null || true
        wait "$jalv_pid" 2> /dev/null || true
    fi
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2> /dev/null || true
        wait "$jackd_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Elapsed seconds before each step, to tell a slow step from a hung one in a CI log.
step() {
    echo "[${SECONDS} s] $*"
}

show_logs() {
    for log in "$work"/*.log; do
        echo "---- $(basename "$log")"
        cat "$log"
    done
}

# Nothing of the user's: an empty home, only the build tree's bundle on the LV2 path, and a
# server of our own name so that a running JACK session is neither used nor disturbed.
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
export JACK_DEFAULT_SERVER="scorvane-jalv-smoke-$$"
export JACK_NO_AUDIO_RESERVATION=1

# Synchronous mode and a long client timeout: on a busy machine a late cycle is waited for, not
# dropped, so the measured level does not depend on timing.
step "starting jackd with the dummy driver"
jackd --no-realtime --sync --timeout 5000 --name "$JACK_DEFAULT_SERVER" \
    -d dummy --rate 48000 --period 256 --capture 2 --playback 2 > "$work/jackd.log" 2>&1 &
jackd_pid=$!

if ! jack_wait --wait --timeout 10 > "$work/jack_wait.log" 2>&1; then
    echo "FAIL: jackd with the dummy driver did not start"
    show_logs
    exit 1
fi

# jalv reads commands from its standard input and quits at its end, so it gets a pipe that
# stays open until the cleanup closes it.
step "starting jalv"
mkfifo "$work/jalv-input"
jalv -x -n scorvane "$uri" < "$work/jalv-input" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
exec {jalv_stdin}> "$work/jalv-input"

ports=(scorvane:audio_in_1 scorvane:audio_in_2 scorvane:audio_out_1 scorvane:audio_out_2)

# The probe waits for jalv's ports itself, up to 30 s.
step "sending the test signal through jalv"
if ! "$probe" "${ports[@]}"; then
    echo "FAIL: jalv did not pass the signal at unity (or did not start: see its log)"
    show_logs
    exit 1
fi

if ! kill -0 "$jalv_pid" 2> /dev/null; then
    echo "FAIL: jalv did not keep running"
    show_logs
    exit 1
fi

step "jalv ran the plug-in and passed the test signal at unity"
