#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each in turn: the
# calculation core, the session reader, the readers of fit tables, Mplus
# outputs (with their save files) and posterior probabilities, and a study's
# shards (read, written back and merged) and long table. Each harness gets
# the same time, and its count of inputs is printed at the end.
#   fuzz/run.sh          about 60 seconds each
#   fuzz/run.sh 3600     an hour each; any mismatch or crash stops it and leaves a crash-* file
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages clang libclang-rt-14-dev cmake ninja-build qt6-base-dev

seconds="${1:-60}"
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz --parallel 2
mkdir -p build-fuzz/artifacts build-fuzz/logs
summary=()

# fuzz NAME MAX_LEN [libFuzzer options...] -- SEEDS...: new finds go to
# build-fuzz/corpus-NAME; the seeds kept in the repository are read, not written.
fuzz() {
  local name="$1" length="$2"
  shift 2
  local options=()
  while [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  shift
  mkdir -p "build-fuzz/corpus-$name"
  local log="build-fuzz/logs/$name.log"
  # An allocation sized from a count in the input is a finding, not a slow run.
  # Speed: no entropic bookkeeping of feature frequencies, no symbolizing of
  # each new function, a small quarantine and short allocation stacks.
  if ! ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=5}" \
    QT_QPA_PLATFORM=offscreen "./build-fuzz/fuzz_$name" -max_total_time="$seconds" \
    -print_final_stats=1 -max_len="$length" -malloc_limit_mb=512 -rss_limit_mb=2048 \
    -entropic=0 -print_funcs=0 \
    -artifact_prefix="build-fuzz/artifacts/$name-" "${options[@]}" \
    "build-fuzz/corpus-$name" "$@" 2>"$log"; then
    tail -40 "$log"
    echo "fuzz_$name found a fault; the input is in build-fuzz/artifacts/"
    exit 1
  fi
  local runs
  runs="$(awk '/stat::number_of_executed_units/ {print $2}' "$log")"
  summary+=("$(printf '%-18s %10d inputs in %d s (%d a second)' "fuzz_$name" "$runs" "$seconds" \
    "$((runs / seconds))")")
}

dictionary() { # dictionary NAME: the reader's own words with the shapes of numbers
  cat fuzz/numbers.dict "fuzz/$1.dict" >"build-fuzz/$1.dict"
  echo "-dict=build-fuzz/$1.dict"
}

fuzz calc 256 -- fuzz/corpus
fuzz session 4096 -- fuzz/corpus-session
fuzz fittable 8192 "$(dictionary fittable)" -- fuzz/corpus-fittable tests/fixtures/journals \
  tests/fixtures/packages
fuzz mplus 16384 "$(dictionary mplus)" -- fuzz/corpus-mplus
fuzz posteriors 8192 "$(dictionary posteriors)" -- fuzz/corpus-posteriors \
  tests/fixtures/posteriors
fuzz shards 8192 "$(dictionary shards)" -- fuzz/corpus-shards
fuzz study 8192 "$(dictionary study)" -- fuzz/corpus-study

printf '%s\n' "${summary[@]}"
