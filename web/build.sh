#!/usr/bin/env bash
# Builds the browser page, build-web/tarnex.html: calc/ and models/ compiled to
# WebAssembly by Debian's emscripten and put, with the page, into one file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_packages emscripten libfast-float-dev libfmt-dev nlohmann-json3-dev cmake ninja-build
# Debian's emscripten runs its optimizer with node; the modules it needs are
# Debian's, which another node installation on the PATH does not see.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DTARNEX_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web --parallel 2
echo "Built $(pwd)/build-web/tarnex.html"
