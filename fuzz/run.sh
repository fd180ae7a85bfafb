#!/usr/bin/env bash
# Builds the calculation core's libFuzzer harness with clang and runs it.
#   fuzz/run.sh          about 60 seconds
#   fuzz/run.sh 3600     an hour; any mismatch or crash stops it and leaves a crash-* file
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages clang libclang-rt-14-dev cmake ninja-build

seconds="${1:-60}"
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz --parallel 2
mkdir -p build-fuzz/corpus build-fuzz/artifacts
# New finds go to build-fuzz/corpus; fuzz/corpus holds the seeds kept in the repository.
./build-fuzz/fuzz_calc -max_total_time="$seconds" -print_final_stats=1 -max_len=256 \
  -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus fuzz/corpus
