#!/usr/bin/env bash
# Starts the Standalone app on the current X display, waits for its window to appear, asks it to
# quit (Ctrl-C, which the app takes as a quit request) and expects a clean exit.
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

HOME="$home" "$app" >"$log" 2>&1 &
pid=$!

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
kill -INT "$pid"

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
wait "$pid" || status=$?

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
echo "the Standalone window appeared and the app quit cleanly"
