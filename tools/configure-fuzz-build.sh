#!/usr/bin/env bash
# Configures build-fuzz: clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer over
# the whole product library. -O1 with line tables only keeps the framework's compile time down
# and the reports' stack traces readable.
set -euo pipefail
cd "$(dirname "$0")/.."

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DSCORVANE_SANITIZER=address -DSCORVANE_BUILD_FUZZER=ON -DSCORVANE_BUILD_BENCH=OFF
