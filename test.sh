#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds Tarnex and runs the whole test
# suite on Qt's offscreen platform. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
build_tarnex
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel 2
