#!/usr/bin/env bash
# Builds the state-restore fuzzer with clang (libFuzzer, address and undefined-behaviour
# sanitizers over the whole product library) in build-fuzz and runs it for a bounded time,
# starting from valid blobs that the build writes for the current parameter set.
# FUZZ_SECONDS sets the run time (60 by default); findings are written to build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${JOBS:-$(nproc)}"
seconds="${FUZZ_SECONDS:-60}"

bash tools/configure-fuzz-build.sh
cmake --build build-fuzz --target ScorvaneStateFuzzer ScorvaneStateFuzzSeeds -j "$jobs"

corpus=build-fuzz/state-corpus
findings=build-fuzz/findings
rm -rf "$corpus"
mkdir -p "$findings"
tools/with-own-home.sh ./build-fuzz/tests/fuzz/ScorvaneStateFuzzSeeds "$corpus"

tools/with-own-home.sh ./build-fuzz/tests/fuzz/ScorvaneStateFuzzer "$corpus" \
    -dict=tests/fuzz/state.dict -max_len=16384 -timeout=10 -rss_limit_mb=4096 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/"
