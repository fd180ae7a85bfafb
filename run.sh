#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds Tarnex and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
TARNEX_TARGET=tarnex build_tarnex build
exec ./build/bin/tarnex "$@"
