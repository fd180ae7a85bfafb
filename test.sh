#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds Tarnex and runs the whole test
# suite on Qt's offscreen platform. Exits non-zero on any failure.
#   ./test.sh             the normal build, in ./build
#   ./test.sh --sanitize  built with AddressSanitizer and UndefinedBehaviorSanitizer,
#                         in ./build-sanitize; any report fails the run
# The normal run also builds the calculation core and its tests with clang and
# libc++ (./build-libcxx), the standard library of macOS and of WebAssembly,
# and after the suite the Slurm and GNU parallel runs of a study, the browser
# page and the R package (./build-r).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
ensure_packages python3-sklearn # fits the models of the study tree the selection tests read
ensure_locale de_DE # tarnex-cli's output must not change with it

if [ "${1:-}" = "--sanitize" ]; then
  build_tarnex build-sanitize -DTARNEX_SANITIZE=ON
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  dir=build-sanitize
else
  ensure_packages clang libc++-dev libc++abi-dev
  build_tarnex build-libcxx -DTARNEX_CORE_ONLY=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++
  ctest --test-dir build-libcxx --output-on-failure --parallel 2
  build_tarnex build
  dir=build
fi
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure --parallel 2

if [ "$dir" = build ]; then
  # A study larger than one machine as the README runs it: a one-node Slurm
  # cluster (started and stopped by the test, as root: slurmd runs jobs as
  # their users) and GNU parallel, their shards merged against a single run.
  if [ "$(id -u)" -eq 0 ]; then
    ensure_packages slurm-wlm munge parallel
    tests/cluster/test_cluster.sh build/bin/tarnex-cli build/study
  else
    echo "test.sh: the cluster tests start Slurm's daemons and run as root only; skipped"
  fi
fi

if [ "$dir" = build ]; then
  # The browser page, from the same core, used in headless Chromium and held
  # against tarnex-cli. /usr/bin/python3: Debian's, which has selenium.
  web/build.sh
  ensure_packages chromium chromium-driver python3-selenium
  /usr/bin/python3 web/test_page.py "$PWD/build-web/tarnex.html" "$PWD/build/bin/tarnex-cli" \
    "$PWD/tests/fixtures/sessions/desktop-session.json"
fi

if [ "$dir" = build ]; then
  # The R package, from the same core: built from r/ as a source tarball and
  # checked as CRAN checks it, its tests held against tarnex-cli. R CMD check
  # ends well on a warning, so its verdict is read from the log.
  ensure_packages r-base-dev r-cran-cpp11 r-cran-testthat r-cran-mclust r-cran-flexmix \
    r-cran-jsonlite
  r/bootstrap.sh
  rm -rf build-r && mkdir build-r
  (
    cd build-r
    R CMD build ../r
    TARNEX_CLI="$PWD/../build/bin/tarnex-cli" MAKEFLAGS=-j2 _R_CHECK_CRAN_INCOMING_REMOTE_=false \
      R CMD check --as-cran --no-manual tarnex_*.tar.gz
  )
  if grep -E '^Status: .*(WARNING|ERROR)' build-r/tarnex.Rcheck/00check.log; then
    echo "test.sh: R CMD check found the problems above" >&2
    exit 1
  fi
fi
