#!/usr/bin/env bash
# Installs the Debian 12 packages that building, or building and testing, need.
#
#   install-dependencies.sh [build|test]
#
# "build" installs tools/packages-build.txt, what building the plug-ins needs; "test" (the
# default) adds tools/packages-test.txt, what the tests need. Packages already installed are
# left alone, and when nothing is missing neither root nor the network is needed.
#
# A package manager busy elsewhere (a fresh desktop often runs unattended upgrades right after
# boot) is waited for, up to APT_LOCK_TIMEOUT seconds (600 by default), instead of failing.
set -euo pipefail
cd "$(dirname "$0")"

what="${1:-test}"
case "$what" in
    build) lists=(packages-build.txt) ;;
    test) lists=(packages-build.txt packages-test.txt) ;;
    *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac

lock_timeout="${APT_LOCK_TIMEOUT:-600}"

packages=()
for list in "${lists[@]}"; do
    while read -r line; do
        line="${line%%#*}"
        for package in $line; do packages+=("$package"); done
    done < "$list"
done

missing=()
for package in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$package" 2> /dev/null)" != "install ok installed" ]; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    echo "All ${#packages[@]} packages for '$what' are installed."
    exit 0
fi
echo "Installing ${#missing[@]} package(s) for '$what': ${missing[*]}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo > /dev/null; then
        sudo "$@"
    else
        echo "Installing packages needs root: run this as root or install sudo." >&2
        exit 1
    fi
}

# Prints the process that holds one of the package manager's locks as "<pid> <name>", or
# nothing. The locks are fcntl locks, listed in /proc/locks by device and inode.
lock_holder() {
    local file dev inode key pid
    for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
        [ -e "$file" ] || continue
        read -r dev inode < <(stat -c '%d %i' "$file")
        key="$(printf '%02x:%02x:%s' $(( (dev >> 8) & 0xfff )) $(( (dev & 0xff) | ((dev >> 12) & 0xfff00) )) "$inode")"
        pid="$(awk -v key="$key" '$6 == key || $7 == key { print ($6 == key) ? $5 : $6; exit }' /proc/locks)"
        if [ -n "$pid" ] && [ "$pid" != "-1" ]; then
            echo "$pid $(cat "/proc/$pid/comm" 2> /dev/null || echo unknown)"
            return
        fi
    done
}

wait_for_package_manager() {
    local holder waited=0
    holder="$(lock_holder)"
    [ -n "$holder" ] || return 0
    echo "Another package manager is running (${holder#* }, process ${holder%% *}); a fresh system often"
    echo "installs updates right after boot. Waiting for it to finish, for up to $((lock_timeout / 60)) minutes..."
    while [ -n "$holder" ]; do
        if [ "$waited" -ge "$lock_timeout" ]; then
            echo "The package manager is still busy after $((lock_timeout / 60)) minutes (${holder#* }, process ${holder%% *})." >&2
            echo "Run this script again once it has finished." >&2
            exit 1
        fi
        sleep 5
        waited=$((waited + 5))
        if [ $((waited % 60)) -eq 0 ]; then echo "  still waiting ($((waited / 60)) min)..."; fi
        holder="$(lock_holder)"
    done
    echo "The package manager is free again."
}

# apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout, with its own message), but
# "apt-get update" fails at once on a held lock of the package lists; so wait before each step,
# and try again when another process took the lock between the check and the start.
apt_get() {
    local started=$SECONDS
    while true; do
        wait_for_package_manager
        if as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_timeout" "$@"; then
            return 0
        fi
        if [ -z "$(lock_holder)" ] || [ $((SECONDS - started)) -ge "$lock_timeout" ]; then
            return 1
        fi
    done
}

apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
