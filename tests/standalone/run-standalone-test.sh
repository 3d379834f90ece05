#!/usr/bin/env bash
# Starts the Standalone app on the current X display, waits for its window to appear, asks it to
# quit (Ctrl-C, which the app takes as a quit request) and expects a clean exit. The app is started
# the way a shell finds it by name: through a symlink in a folder on PATH, from another working
# folder; it must still find the skin in its own folder (traced with strace where available).
# Usage: run-standalone-test.sh <standalone executable>
set -euo pipefail

app="$1"
title="Scorvane Ondrel"

if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: skipped"
    exit 77
fi

home="$(mktemp -d)"
log="$home/standalone.log"
trap 'rm -rf "$home"' EXIT

mkdir "$home/bin"
ln -s "$(realpath "$app")" "$home/bin/scorvane-ondrel-under-test"
trace="$home/open.trace"
tracer=()
if command -v strace >/dev/null; then
    tracer=(strace -f -qq --seccomp-bpf -e trace=open,openat -o "$trace")
elif [ "${CI:-}" = true ]; then
    echo "strace is missing (tools/packages-test.txt installs it)"
    exit 1
fi

(cd "$home" && HOME="$home" PATH="$home/bin:$PATH" exec "${tracer[@]}" scorvane-ondrel-under-test) >"$log" 2>&1 &
tracer_or_app=$!
pid=$tracer_or_app
if [ "${#tracer[@]}" -gt 0 ]; then
    for _ in $(seq 1 50); do
        pid="$(pgrep -P "$tracer_or_app" | head -n 1)" && [ -n "$pid" ] && break
        sleep 0.1
    done
fi

shown=""
for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"$title\""; then
        shown=yes
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done

if [ -z "$shown" ]; then
    echo "the Standalone window did not appear"
    kill -9 "$pid" 2>/dev/null || true
    cat "$log"
    exit 1
fi

# Let it draw a few frames before asking it to quit.
sleep 1
if ! kill -INT "$pid" 2>/dev/null; then
    status=0
    wait "$tracer_or_app" || status=$?
    echo "the Standalone app ended by itself (status $status) before it was asked to quit"
    cat "$log"
    exit 1
fi

status=0
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the Standalone app did not quit within 10 seconds"
    kill -9 "$pid" 2>/dev/null || true
    cat "$log"
    exit 1
fi
wait "$tracer_or_app" || status=$?

if [ "$status" -ne 0 ]; then
    echo "the Standalone app exited with status $status"
    cat "$log"
    exit 1
fi
if grep -qi "assertion\|leaked" "$log"; then
    echo "the Standalone app reported problems:"
    cat "$log"
    exit 1
fi
if [ "${#tracer[@]}" -gt 0 ]; then
    skin="$(dirname "$(realpath "$app")")/Resources/Scorvane_Base.png"
    if ! grep -F "\"$skin\"" "$trace" | grep -qv "= -1 "; then
        echo "the app started by name through PATH did not read its skin at $skin; it opened:"
        grep -F "Scorvane_Base.png" "$trace" || echo "(no skin file at all)"
        exit 1
    fi
fi
echo "the Standalone window appeared, read its skin and the app quit cleanly"
