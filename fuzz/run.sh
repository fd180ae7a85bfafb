#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each: the calculation core,
# the session reader, and the fit-table and Mplus-output readers.
#   fuzz/run.sh          about 60 seconds each
#   fuzz/run.sh 3600     an hour each; any mismatch or crash stops it and leaves a crash-* file
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages clang libclang-rt-14-dev cmake ninja-build qt6-base-dev

seconds="${1:-60}"
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz --parallel 2
mkdir -p build-fuzz/corpus build-fuzz/corpus-session build-fuzz/corpus-readers build-fuzz/artifacts
# New finds go to build-fuzz/corpus*; fuzz/corpus* hold the seeds kept in the repository,
# and the readers start from the tests' fixtures too.
./build-fuzz/fuzz_calc -max_total_time="$seconds" -print_final_stats=1 -max_len=256 \
  -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus fuzz/corpus
QT_QPA_PLATFORM=offscreen ./build-fuzz/fuzz_session -max_total_time="$seconds" \
  -print_final_stats=1 -max_len=4096 -artifact_prefix=build-fuzz/artifacts/session- \
  build-fuzz/corpus-session fuzz/corpus-session
./build-fuzz/fuzz_readers -max_total_time="$seconds" -print_final_stats=1 -max_len=8192 \
  -dict=fuzz/numbers.dict \
  -artifact_prefix=build-fuzz/artifacts/readers- build-fuzz/corpus-readers fuzz/corpus-readers \
  tests/fixtures
