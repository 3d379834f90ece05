#!/usr/bin/env bash
# LV2 smoke test in a host nobody on the team wrote: jalv runs the built bundle as a JACK client
# on a private jackd with the dummy driver, and the loop probe sends a stereo sine through it.
#
#   jalv-smoke.sh <loop-probe> <the .lv2 bundle> <plug-in URI> [<mapped-state writer>]
#
# With the state writer, jalv starts from a state in which controller 74 on MIDI channel 1 is
# mapped to the low cut, and the probe sends that controller at its top value to jalv's MIDI
# input. jalv gives a plug-in MIDI only on a port its TTL declares for it, so this shows that a
# mapped controller reaches the plug-in in a host that follows the TTL.
#
# Exits 77 (reported by ctest as skipped) when jackd or jalv is missing, except under CI, where
# the tools are installed and a missing one is a failure.
set -euo pipefail

probe="$1"
bundle="$2"
uri="$3"
state_writer="${4:-}"

# shellcheck source=tools/require-tools.sh
source "$(dirname "$0")/../../tools/require-tools.sh"
require_tools jackd jalv jack_wait

work="$(mktemp -d)"
jackd_pid=""
jalv_pid=""
jalv_stdin=""
probe_pid=""

cleanup() {
    if [ -n "$probe_pid" ]; then
        kill "$probe_pid" 2> /dev/null || true
        wait "$probe_pid" 2> /dev/null || true
    fi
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
        remove_jack_leftovers
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# JACK keeps a registry of its shared memory in /dev/shm for every server to come, and does not
# remove it when the last server quits. The registry, and whatever else of this test's server
# is left there, is removed, unless it was there before or a process still has it open or
# mapped (a JACK session started meanwhile).
jack_shm_before="$(ls -d /dev/shm/jack* 2> /dev/null || true)"
remove_jack_leftovers() {
    local path open_files
    open_files="$(ls -l /proc/[0-9]*/fd 2> /dev/null || true)"
    for path in /dev/shm/jack-shm-registry /dev/shm/jack*"$JACK_DEFAULT_SERVER"*; do
        [ -e "$path" ] || continue
        if grep -qxF -- "$path" <<< "$jack_shm_before"; then continue; fi
        if grep -qsF -- "$path" /proc/[0-9]*/maps || grep -qF -- "$path" <<< "$open_files"; then
            continue
        fi
        rm -rf -- "$path"
    done
}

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
# JACK names a client's sockets after the client alone, not its server, so two runs at once (two
# of these tests, or two checkouts on one machine) need client names of their own.
client="scorvane-$$"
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

jalv_options=()
probe_controller=()
expectation="passed the test signal at unity"
if [ -n "$state_writer" ]; then
    step "writing a state that maps controller 74 on channel 1 to the low cut"
    "$state_writer" "$work/state" "$uri" 1 74 lowCut
    jalv_options=(-l "$work/state")
    # Value 127 sets the low cut to its top, 2 kHz; the 1 kHz test sine then comes through the
    # second-order high-pass 12.37 dB down.
    probe_controller=("$client:in" 74 127 -12.37)
    expectation="took the mapped controller: the low cut moved to 2 kHz"
fi

ports=("$client:audio_in_1" "$client:audio_in_2" "$client:audio_out_1" "$client:audio_out_2")

# The probe joins the server's graph before jalv starts. jalv asks the server to recompute
# latencies from inside its process callback when the plug-in reports a latency (it does, in its
# first cycle), and the server serves one request at a time: a client's activation there waits
# for the cycle to end, which then waits for jalv's request, until the server gives up 50 s
# later. So no client may activate while jalv starts; the probe only connects once the server
# has announced jalv's ports, which it does when jalv is active, and connecting waits for no cycle.
step "activating the loop probe"
"$probe" "${ports[@]}" "${probe_controller[@]}" > "$work/probe.log" 2>&1 &
probe_pid=$!
for _ in $(seq 300); do
    grep -qx "probe: active" "$work/probe.log" && break
    kill -0 "$probe_pid" 2> /dev/null || break
    sleep 0.1
done
if ! grep -qx "probe: active" "$work/probe.log"; then
    echo "FAIL: the loop probe did not join the JACK server"
    show_logs
    exit 1
fi

# jalv reads commands from its standard input and quits at its end, so it gets a pipe that
# stays open until the cleanup closes it.
step "starting jalv"
mkfifo "$work/jalv-input"
jalv -x -n "$client" "${jalv_options[@]}" "$uri" < "$work/jalv-input" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
exec {jalv_stdin}> "$work/jalv-input"

step "sending the test signal through jalv"
probe_status=0
wait "$probe_pid" || probe_status=$?
probe_pid=""
if [ "$probe_status" -ne 0 ]; then
    echo "FAIL: the plug-in in jalv did not do as expected (or jalv did not start: see its log)"
    show_logs
    exit 1
fi
cat "$work/probe.log"

if ! kill -0 "$jalv_pid" 2> /dev/null; then
    echo "FAIL: jalv did not keep running"
    show_logs
    exit 1
fi

step "jalv ran the plug-in, which $expectation"
