#!/usr/bin/env bash
# Builds Tarnex and prints its performance figures:
#   - bench_tarnex: the calculation, building and first painting each window, typing;
#   - start-up time and peak memory of Tarnex beside a bare Qt program, each quitting
#     once its first window is painted (hyperfine and GNU time);
#   - how often each picture file is opened while windows are built again and again
#     (strace).
# Everything runs on Qt's offscreen platform, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages
ensure_packages hyperfine strace time
build_tarnex build
bin=build/bin
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false"

echo "== In-process figures"
"$bin/bench_tarnex" 2>/dev/null

echo
echo "== Start-up, whole processes"
hyperfine --warmup 5 --runs 40 --style basic "$bin/startup_bare" "$bin/startup_tarnex" 2>/dev/null

echo
echo "== Peak resident memory (median of 9 runs)"
for program in startup_bare startup_tarnex; do
  for _ in $(seq 9); do
    /usr/bin/time -f "%M" "$bin/$program" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 5p | xargs printf "%-16s %6d kB\n" "$program"
done

echo
echo "== Picture files opened while every window is built 30 times"
strace -f -e trace=openat -o build/bench-openat.log "$bin/bench_tarnex" >/dev/null 2>&1
for picture in Morvax.png bic.png; do
  printf "%-12s opened %d time(s)\n" "$picture" "$(grep -c "/$picture\"" build/bench-openat.log || true)"
done
