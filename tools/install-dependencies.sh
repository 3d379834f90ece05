#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian 12 machine.
set -euo pipefail

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

sudo_if_needed apt-get update
# Besides the build: lv2-dev with sordi for lv2_validate, jackd2, libjack-jackd2-dev and jalv for
# the LV2 smoke test, ardour (with its headless Lua session runner) for the DAW test, and clang
# with its runtime libraries (libFuzzer, sanitizers) for the state fuzzer.
sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config git ca-certificates \
    juce-modules-source lv2-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    sordi jackd2 libjack-jackd2-dev jalv ardour \
    clang libclang-rt-14-dev
