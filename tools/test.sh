#!/usr/bin/env bash
# Builds and runs every test:
#  1. Release: the unit tests, the real-host test, the LV2 tools, the DAW test and the Standalone
#     start (ctest);
#  2. ThreadSanitizer: the concurrency tests;
#  3. clang with AddressSanitizer and UndefinedBehaviorSanitizer: the whole unit suite, then the
#     state fuzzer for a bounded time (tools/fuzz.sh, same build directory).
# The tests that open windows run on a private virtual X display (tools/with-virtual-display.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"

# The sanitizer builds compile the whole framework once more each; -O1 with line tables only
# halves their compile time and keeps the reports' stack traces readable.
sanitizer_gcc_flags="-O1 -g1 -DNDEBUG"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-test -j "$jobs"
tools/with-virtual-display.sh ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_gcc_flags" \
    -DSCORVANE_SANITIZER=thread -DSCORVANE_BUILD_BENCH=OFF
cmake --build build-tsan --target ScorvaneTests -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ./build-tsan/tests/ScorvaneTests --gtest_filter='*Concurrency*:*RealtimeSafety*'

# tools/fuzz.sh configures build-fuzz the same way and then builds the fuzzer in it.
bash tools/configure-fuzz-build.sh
cmake --build build-fuzz --target ScorvaneTests -j "$jobs"
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
    tools/with-virtual-display.sh ./build-fuzz/tests/ScorvaneTests

bash tools/fuzz.sh
