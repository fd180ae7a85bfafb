#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds Tarnex and runs the whole test
# suite on Qt's offscreen platform. Exits non-zero on any failure.
#   ./test.sh             the normal build, in ./build
#   ./test.sh --sanitize  built with AddressSanitizer and UndefinedBehaviorSanitizer,
#                         in ./build-sanitize; any report fails the run
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
ensure_locale de_DE # tarnex-cli's output must not change with it

if [ "${1:-}" = "--sanitize" ]; then
  build_tarnex build-sanitize -DTARNEX_SANITIZE=ON
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  dir=build-sanitize
else
  build_tarnex build
  dir=build
fi
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure --parallel 2
