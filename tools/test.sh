#!/usr/bin/env bash
# Builds and runs every test: the unit tests and the real-host test in Release, then the
# concurrency tests again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCORVANE_SANITIZER=thread -DSCORVANE_BUILD_BENCH=OFF
cmake --build build-tsan --target ScorvaneTests -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ./build-tsan/tests/ScorvaneTests --gtest_filter='*Concurrency*:*RealtimeSafety*'
