#!/usr/bin/env bash
# Builds the plug-ins in Release and installs them for the current user (tools/install-user.sh:
# the VST3 into ~/.vst3, the LV2 into ~/.lv2, the standalone app into ~/.local with an entry in
# the application menu), then starts the standalone app when a display is available.
# Root is asked for (through sudo) only when build packages are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
    echo "Run this without sudo: it installs for your own user, and asks for root itself only to" >&2
    echo "install missing packages." >&2
    exit 1
fi

bash tools/install-dependencies.sh build

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORVANE_BUILD_TESTS=OFF -DSCORVANE_BUILD_BENCH=OFF
cmake --build build-release --target ScorvaneOndrel_VST3 ScorvaneOndrel_LV2 ScorvaneOndrel_Standalone

bash tools/install-user.sh build-release

launcher="$HOME/.local/bin/scorvane-ondrel"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting the standalone app."
    nohup "$launcher" > /dev/null 2>&1 &
fi
