#!/usr/bin/env bash
# Installs the built plug-ins and standalone app for the current user, without root:
#
#   ~/.vst3/Scorvane Ondrel.vst3                      the VST3 plug-in
#   ~/.lv2/Scorvane Ondrel.lv2                        the LV2 plug-in
#   ~/.local/lib/scorvane-ondrel/                     the standalone app with its resources
#   ~/.local/bin/scorvane-ondrel                      its launcher
#   ~/.local/share/applications/scorvane-ondrel.desktop and the icon, for the application menu
#
#   install-user.sh <build folder>
#
# The files are those `cmake --install` writes (stripped, resources inside each bundle), staged
# first and then moved into place. An earlier install is removed first. Every entry put in place
# and every folder created for it is recorded in ~/.local/lib/scorvane-ondrel/installed.txt,
# which tools/uninstall.sh reads to remove exactly those again.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
    echo "usage: $0 <configured and built build folder>" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
tools="$(cd "$(dirname "$0")" && pwd)"

product="Scorvane Ondrel"
app="scorvane-ondrel"
local_dir="$HOME/.local"
data_dir="${XDG_DATA_HOME:-$local_dir/share}"
app_dir="$local_dir/lib/$app"
manifest="$app_dir/installed.txt"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

if ! DESTDIR="$stage" cmake --install "$build" --prefix "$local_dir" > "$stage/install.log" 2>&1; then
    cat "$stage/install.log"
    echo "Installing from $build failed." >&2
    exit 1
fi
staged="$stage$local_dir"

if [ -e "$manifest" ] || [ -e "$HOME/.vst3/$product.vst3" ] || [ -e "$HOME/.lv2/$product.lv2" ]; then
    echo "Removing the earlier install first."
    bash "$tools/uninstall.sh" --quiet
fi

record=()

# Creates a folder with its missing parents, recording each folder it creates.
make_folder() {
    local folder="$1" missing=()
    while [ ! -d "$folder" ]; do
        missing=("$folder" ${missing[@]+"${missing[@]}"})
        folder="$(dirname "$folder")"
    done
    for folder in ${missing[@]+"${missing[@]}"}; do
        mkdir "$folder"
        record+=("folder	$folder")
    done
}

# Moves a staged file or folder into a destination folder, replacing what has its name there.
place() {
    local from="$1" into="$2"
    local target
    target="$into/$(basename "$from")"
    make_folder "$into"
    rm -rf "$target"
    mv "$from" "$target"
    record+=("entry	$target")
}

place "$staged/lib/vst3/$product.vst3" "$HOME/.vst3"
place "$staged/lib/lv2/$product.lv2" "$HOME/.lv2"
place "$staged/lib/$app" "$local_dir/lib"
place "$staged/bin/$app" "$local_dir/bin"
place "$staged/share/applications/$app.desktop" "$data_dir/applications"
place "$staged/share/icons/hicolor/scalable/apps/$app.svg" "$data_dir/icons/hicolor/scalable/apps"

printf '%s\n' "${record[@]}" > "$manifest"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
launcher="$local_dir/bin/$app"
quote() { printf '%q' "$1"; }

echo
echo "Installed $product $version for $(id -un):"
echo "  VST3 plug-in     $(quote "$HOME/.vst3/$product.vst3")"
echo "  LV2 plug-in      $(quote "$HOME/.lv2/$product.lv2")"
echo "  standalone app   $(quote "$launcher")  (and in the application menu)"
echo "                   $(quote "$app_dir")"
echo "  menu entry       $(quote "$data_dir/applications/$app.desktop")"
echo "Rescan plug-ins in your DAW to find it. To remove it: bash $(quote "$tools/uninstall.sh")"
case ":$PATH:" in
    *":$local_dir/bin:"*) ;;
    *) echo "$(quote "$local_dir/bin") is not on your PATH yet (Debian adds it at your next login): start the app from the menu or by its full path." ;;
esac
