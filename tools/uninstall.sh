#!/usr/bin/env bash
# Removes what tools/install-user.sh installed for the current user: the entries it recorded in
# ~/.local/lib/scorvane-ondrel/installed.txt, then the folders it created for them, where they
# are empty now. Without that record (an install by an earlier version of the install script,
# which copied only the two bundles), the two bundles are removed.
#
#   uninstall.sh [--quiet]
#
# The Standalone app's settings (~/.config/Scorvane Ondrel.settings) and the user presets
# (~/Documents/KR Scorvane Presets) are the user's data and stay.
set -euo pipefail

quiet=false
if [ "${1:-}" = "--quiet" ]; then quiet=true; fi
say() { if ! $quiet; then echo "$@"; fi; }

product="Scorvane Ondrel"
app="scorvane-ondrel"
manifest="$HOME/.local/lib/$app/installed.txt"

entries=()
folders=()
if [ -f "$manifest" ]; then
    while IFS=$'\t' read -r kind path; do
        # Only entries with the product's own names are ever removed whole, so a damaged record
        # cannot take anything else with it; folders are only removed when empty.
        case "$kind:$(basename "$path")" in
            "entry:$product.vst3" | "entry:$product.lv2" | "entry:$app" | "entry:$app.desktop" | "entry:$app.svg")
                entries+=("$path") ;;
            folder:*) folders+=("$path") ;;
            *) echo "Skipping an unexpected line of $manifest: $kind $path" >&2 ;;
        esac
    done < "$manifest"
else
    for path in "$HOME/.vst3/$product.vst3" "$HOME/.lv2/$product.lv2"; do
        if [ -e "$path" ]; then entries+=("$path"); fi
    done
fi

if [ "${#entries[@]}" -eq 0 ]; then
    say "$product is not installed for $(id -un)."
    exit 0
fi

for path in "${entries[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        rm -rf "$path"
        say "Removed $(printf '%q' "$path")"
    fi
done
# Innermost first: the record lists each folder after its parent.
for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    rmdir "${folders[i]}" 2> /dev/null || true
done
say "$product is uninstalled. Your presets and the standalone app's settings stay."
