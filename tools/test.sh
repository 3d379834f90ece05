#!/usr/bin/env bash
# Builds and runs every test, in stages:
#  1. Release: the unit tests, the real-host test, the LV2 tools, the DAW test and the Standalone
#     start (ctest);
#  2. ThreadSanitizer: the concurrency tests;
#  3. clang with AddressSanitizer and UndefinedBehaviorSanitizer: the whole unit suite;
#  4. the state fuzzer for a bounded time (tools/fuzz.sh, in the build folder of stage 3).
# A stage that fails does not stop the later ones, which test other things; the script ends with
# a line per stage, and fails when any stage failed. Named stages run alone, in the order given:
#
#   tools/test.sh [release_tests] [thread_sanitizer_tests] [address_sanitizer_tests] [state_fuzzer]
# The tests that open windows run on a private virtual X display (tools/with-virtual-display.sh),
# and nothing a test starts writes to the real home folder (tools/with-own-home.sh).
set -uo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"

# The sanitizer builds compile the whole framework once more each; -O1 with line tables only
# halves their compile time and keeps the reports' stack traces readable.
sanitizer_gcc_flags="-O1 -g1 -DNDEBUG"

release_tests() {
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release &&
    cmake --build build-test -j "$jobs" &&
    tools/with-virtual-display.sh ctest --test-dir build-test --output-on-failure -j "$jobs"
}

thread_sanitizer_tests() {
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_gcc_flags" \
        -DSCORVANE_SANITIZER=thread -DSCORVANE_BUILD_BENCH=OFF &&
    cmake --build build-tsan --target ScorvaneTests -j "$jobs" &&
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        tools/with-own-home.sh ./build-tsan/tests/ScorvaneTests --gtest_filter='*Concurrency*:*RealtimeSafety*'
}

# tools/fuzz.sh configures build-fuzz the same way and then builds the fuzzer in it.
address_sanitizer_tests() {
    bash tools/configure-fuzz-build.sh &&
    cmake --build build-fuzz --target ScorvaneTests -j "$jobs" &&
    ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
        tools/with-virtual-display.sh ./build-fuzz/tests/ScorvaneTests
}

state_fuzzer() {
    bash tools/fuzz.sh
}

all_stages=(release_tests thread_sanitizer_tests address_sanitizer_tests state_fuzzer)
stages=("${@:-${all_stages[@]}}")
for stage in "${stages[@]}"; do
    if ! printf '%s\n' "${all_stages[@]}" | grep -qxF -- "$stage"; then
        echo "tools/test.sh: no stage named $stage (the stages: ${all_stages[*]})" >&2
        exit 2
    fi
done

results=()
failed=0
for stage in "${stages[@]}"; do
    echo "==== tools/test.sh: $stage (at $SECONDS s)"
    if "$stage"; then
        results+=("passed  $stage")
    else
        results+=("FAILED  $stage")
        failed=1
    fi
done

echo "==== tools/test.sh: done in $SECONDS s"
printf '%s\n' "${results[@]}"
exit "$failed"
