#!/usr/bin/env bash
# Builds the plug-ins in Release, installs the VST3 and LV2 bundles for the current user and
# starts the standalone app when a display is available.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-dependencies.sh build

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORVANE_BUILD_TESTS=OFF -DSCORVANE_BUILD_BENCH=OFF
cmake --build build-release --target ScorvaneOndrel_VST3 ScorvaneOndrel_LV2 ScorvaneOndrel_Standalone

artefacts="build-release/ScorvaneOndrel_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Scorvane Ondrel.vst3" "$HOME/.lv2/Scorvane Ondrel.lv2"
cp -r "$artefacts/VST3/Scorvane Ondrel.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Scorvane Ondrel.lv2" "$HOME/.lv2/"
echo "Installed into $HOME/.vst3 and $HOME/.lv2"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$artefacts/Standalone/Scorvane Ondrel" &
else
    echo "No display: the standalone app is at $artefacts/Standalone/Scorvane Ondrel"
fi
