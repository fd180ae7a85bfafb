#!/usr/bin/env bash
# Builds Tarnex and prints its performance figures:
#   - bench_tarnex: the calculation, building and first painting each window, typing
#     (twice where the processor has AVX-512: with and without glibc's EVEX string functions);
#   - start-up time and memory of Tarnex beside two bare Qt programs, run in turns
#     (bench/startup.py): offscreen, each quitting once its first window is painted,
#     and on X11 under Xvfb, from launch to the first damage the X server reports;
#   - a merge of a million data sets' lines in 10,000 shards (bench/make_shards.py);
#   - tarnex-cli --posteriors on 90 MB beside a parse-and-log loop (bench/posterior_loop);
#   - how often each picture file is opened while windows are built again and again
#     (strace);
#   - tarnex-cli reading 100 Mplus outputs, whole process (hyperfine);
#   - the R package on 10,000 models and a matrix of 1,000,000 posteriors (bench/r.R).
# Everything runs on Qt's offscreen platform, or under an Xvfb it starts: no
# display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages
ensure_packages hyperfine strace time
build_tarnex build
bin=build/bin
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false"

# Study trees of outputs of real shapes, made once (bench/make_tree.py): the
# Mplus reader's throughput over them, and tarnex-cli selection beside cat.
ensure_packages python3
tree() {
  local folder="build/bench-tree-$1"
  if [ ! -f "$folder/made" ]; then
    rm -rf "$folder"
    /usr/bin/python3 bench/make_tree.py "$folder" "$1" && touch "$folder/made"
  fi
  echo "$folder"
}
small_tree=$(tree 10000)
large_tree=$(tree 100000)

echo "== In-process figures on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
TARNEX_BENCH_TREE="$small_tree" "$bin/bench_tarnex" 2>/dev/null
# On processors with AVX-512, glibc picks EVEX string functions; some Intel
# processors then slow SSE arithmetic that follows. The same figures with them
# switched off show whether the readers are immune (goal: within 10 %).
if grep -qw avx512vl /proc/cpuinfo; then
  echo
  echo "== In-process figures with glibc's AVX-512 string functions switched off"
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ "$bin/bench_tarnex" 2>/dev/null
fi

echo
echo "== Start-up, whole processes: an empty window, a window with one line of text, Tarnex"
bench/startup.py "$bin" 200

echo
echo "== Picture files opened while every window is built 30 times"
strace -f -e trace=openat -o build/bench-openat.log "$bin/bench_tarnex" >/dev/null 2>&1
for picture in Morvax.png bic.png; do
  printf "%-12s opened %d time(s)\n" "$picture" "$(grep -c "/$picture\"" build/bench-openat.log || true)"
done

echo
echo "== tarnex-cli selection over a study tree on 2 cores, warm cache (goal: within x1.5 of cat)"
for folder in "$small_tree" "$large_tree"; do
  hyperfine --warmup 1 --runs 5 --style basic --export-csv build/bench-selection.csv \
    "find $folder -name '*.out' -print0 | xargs -0 cat > /dev/null" \
    "$bin/tarnex-cli selection --jobs 2 --path 'n{n}/sep{sep}/rep{rep}/*' $folder > /dev/null" \
    2>/dev/null | grep -E "Time|Benchmark"
  awk -F, 'NR == 2 {c = $2} NR == 3 {printf "selection against cat: x%.2f\n", $2 / c}' \
    build/bench-selection.csv
  models=$(find "$folder" -name '*.out' | wc -l)
  peak=$(/usr/bin/time -f "%M" "$bin/tarnex-cli" selection --jobs 2 --path 'n{n}/sep{sep}/rep{rep}/*' \
    "$folder" 2>&1 >/dev/null | tail -1)
  awk -v p="$peak" -v m="$models" 'BEGIN { printf "peak memory %.1f MB for %d models (goal: %.1f MB)\n",
    p / 1024, m, 64 + m * 200 / 1048576 }'
done

echo
echo "== A merge of 1,000,000 data set lines in 10,000 shards on one core (goal: under 10 s and 100 MB)"
shards=build/bench-shards
if [ ! -f "$shards.made" ]; then
  rm -rf "$shards"
  /usr/bin/python3 bench/make_shards.py "$shards" 10000 100 && touch "$shards.made"
fi
/usr/bin/time -f "%e s, peak memory %M kB" taskset -c 0 "$bin/tarnex-cli" selection --jobs 1 \
  --format json "$shards" 2>&1 >/dev/null | tail -1

echo
echo "== Posterior probabilities, 1,000,000 rows of 10 classes (90 MB), whole processes on one core"
echo "   beside a loop that parses each value and takes one logarithm (goal: within x1.5)"
posteriors=build/bench-posteriors
if [ ! -f "$posteriors/z.csv" ]; then
  mkdir -p "$posteriors"
  /usr/bin/python3 - "$posteriors" <<'PYTHON'
import sys
import numpy as np
rng = np.random.default_rng(1)
raw = rng.exponential(size=(1_000_000, 10)) ** 3
z = raw / raw.sum(axis=1, keepdims=True)
with open(sys.argv[1] + "/z.csv", "w") as f:
    f.write(",".join(f"V{i + 1}" for i in range(10)) + "\n")
    np.savetxt(f, z, fmt="%.6f", delimiter=",")
open(sys.argv[1] + "/table.csv", "w").write("K,N,BIC\n10,1000000,123456.7\n")
PYTHON
fi
hyperfine --warmup 2 --runs 10 --style basic -N --export-csv build/bench-posteriors.csv \
  "taskset -c 0 $bin/posterior_loop $posteriors/z.csv" \
  "taskset -c 0 $bin/tarnex-cli --format json $posteriors/table.csv --posteriors $posteriors/z.csv" \
  2>/dev/null | grep -E "Time|Benchmark"
awk -F, 'NR == 2 {l = $2} NR == 3 {printf "tarnex-cli --posteriors against the loop: x%.2f\n", $2 / l}' \
  build/bench-posteriors.csv

echo
echo "== tarnex-cli on 100 Mplus outputs, whole process (goal: under 100 ms)"
outputs="$(mktemp -d)"
trap 'rm -rf "$outputs"' EXIT
for i in $(seq -w 1 100); do
  sed "s/CLASSES = c(3);/CLASSES = c($((10#$i % 6 + 1)));/" tests/fixtures/three-classes.out \
    >"$outputs/model$i.out"
done
hyperfine --warmup 3 --runs 30 --style basic -N "$bin/tarnex-cli --format json $outputs" \
  2>/dev/null | grep -E "Time|Range"

echo
echo "== The R package beside tarnex-cli on the same numbers"
ensure_packages r-base-dev r-cran-cpp11
r/bootstrap.sh >/dev/null
rm -rf build/bench-r-lib && mkdir -p build/bench-r-lib
MAKEFLAGS=-j2 R CMD INSTALL -l build/bench-r-lib r >/dev/null 2>&1
Rscript bench/r.R build/bench-r-lib "$bin/tarnex-cli"
