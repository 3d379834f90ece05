#!/usr/bin/env bash
# Configures build-fuzz: clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer over
# the whole product library. -O1 with line tables only keeps the framework's compile time down
# and the reports' stack traces readable. The framework's assertions are compiled in and logged,
# so the window tests can fail on any that fires.
set -euo pipefail
cd "$(dirname "$0")/.."

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG -DJUCE_LOG_ASSERTIONS=1" \
    -DSCORVANE_SANITIZER=address -DSCORVANE_BUILD_FUZZER=ON -DSCORVANE_BUILD_BENCH=OFF
