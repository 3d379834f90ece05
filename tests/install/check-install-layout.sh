#!/usr/bin/env bash
# `cmake --install` as a packager and a system-wide install use it: once into a prefix with a
# space in its name, once into DESTDIR with the prefix /usr. Checks the standard folders, that
# each installed bundle holds the same files as the built one (its resources included), that
# every installed binary is stripped and still exports its entry points, the desktop entry, and
# that the launcher starts the app by its full path, from anywhere and through a symlink.
#
#   check-install-layout.sh <build folder> <VST3 bundle> <LV2 bundle> <standalone executable>
set -euo pipefail

build="$1"
vst3_built="$2"
lv2_built="$3"
app_built="$(dirname "$4")"

product="Scorvane Ondrel"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

files_of() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

# No symbol table and no debug sections; the dynamic symbols stay.
check_stripped() {
    local sections
    sections="$(readelf -S --wide "$1")"
    if grep -qE '\.symtab|\.debug_' <<< "$sections"; then
        fail "$1 is not stripped"
    fi
}

check_exports() {
    if ! grep -qw "$2" <<< "$(readelf --dyn-syms --wide "$1")"; then
        fail "$1 does not export $2"
    fi
}

check_prefix() {
    local root="$1" prefix="$2"
    echo "== installed into $root (prefix $prefix)"
    local vst3="$root/lib/vst3/$product.vst3" lv2="$root/lib/lv2/$product.lv2"
    local app="$root/lib/scorvane-ondrel" launcher="$root/bin/scorvane-ondrel"

    [ "$(files_of "$vst3")" = "$(files_of "$vst3_built")" ] || fail "the installed VST3 bundle differs from the built one"
    [ "$(files_of "$lv2")" = "$(files_of "$lv2_built")" ] || fail "the installed LV2 bundle differs from the built one"
    [ "$(files_of "$app")" = "$(files_of "$app_built")" ] || fail "the installed app folder differs from the built one"
    diff -r --exclude='*.so' "$lv2_built" "$lv2" > /dev/null || fail "the LV2 bundle's files changed on the way"
    if [ -d "$app_built/Resources" ]; then
        diff -r "$app_built/Resources" "$app/Resources" > /dev/null || fail "the app's resources changed on the way"
    fi

    local elf_count=0 file
    while IFS= read -r -d '' file; do
        if [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = "7f454c46" ]; then
            check_stripped "$file"
            elf_count=$((elf_count + 1))
        fi
    done < <(find "$vst3" "$lv2" "$app" -type f -print0)
    [ "$elf_count" -eq 3 ] || fail "expected the VST3, LV2 and app binaries, found $elf_count ELF files"
    check_exports "$(find "$vst3" -name '*.so')" GetPluginFactory
    check_exports "$lv2/libScorvane Ondrel.so" lv2_descriptor
    [ -x "$app/$product" ] || fail "the app is not executable"
    [ -x "$launcher" ] || fail "the launcher is not executable"

    local desktop="$root/share/applications/scorvane-ondrel.desktop"
    [ -f "$root/share/icons/hicolor/scalable/apps/scorvane-ondrel.svg" ] || fail "no icon"
    [ -f "$root/share/doc/scorvane-ondrel/LICENSE" ] || fail "no LICENSE in the documentation folder"
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
    fi
    local expected_exec="$prefix/bin/scorvane-ondrel"
    case "$expected_exec" in *" "*) expected_exec="\"$expected_exec\"" ;; esac
    grep -qxF "Exec=$expected_exec" "$desktop" || fail "the desktop entry's Exec is not $expected_exec: $(grep '^Exec=' "$desktop")"
}

# The launcher must start the app by its full path, whichever way it is reached: the app finds
# its resources from the path it was started by. A stand-in app prints that path.
check_launcher() {
    local root="$1"
    local app="$root/lib/scorvane-ondrel/$product"
    printf '#!/bin/sh\nprintf "%%s" "$0"\n' > "$app"
    local expected
    expected="$(readlink -f "$app")"

    local started
    started="$(cd / && PATH="$root/bin:$PATH" scorvane-ondrel)"
    [ "$started" = "$expected" ] || fail "started through PATH, the app ran as '$started', not '$expected'"

    mkdir -p "$work/elsewhere"
    ln -s "$root/bin/scorvane-ondrel" "$work/elsewhere/ondrel"
    started="$(cd "$work/elsewhere" && ./ondrel)"
    [ "$started" = "$expected" ] || fail "started through a symlink, the app ran as '$started', not '$expected'"
}

prefix="$work/pre fix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
check_prefix "$prefix" "$prefix"
check_launcher "$prefix"

DESTDIR="$work/destdir" cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
check_prefix "$work/destdir/usr" /usr
[ "$(ls "$work/destdir")" = "usr" ] || fail "DESTDIR holds more than usr: $(ls "$work/destdir")"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "installed layout, stripped binaries, desktop entry and launcher are right"
