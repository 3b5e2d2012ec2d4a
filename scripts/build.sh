#!/usr/bin/env bash
# Configures and builds everything in build/ (native libraries, tests,
# tarvo-sim and the Winelib program).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${TARVO_JOBS:-$(nproc)}"
