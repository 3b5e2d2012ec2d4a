#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh"
build=${TARVO_BUILD_DIR:-$top/build}
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
