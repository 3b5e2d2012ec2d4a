#!/usr/bin/env bash
# The long run of the device configuration reader's fuzz target (the tests
# run it briefly). The corpus it grows is kept in the build folder, so each
# run goes on from the last.
#   bench/device_config_fuzz.sh [SECONDS] [more libFuzzer options ...]   (default 1800 s)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD_DIR:-$top/build}
seconds=${1:-1800}
shift || true
cmake --build "$build" --target device_config_fuzz
exec bash "$top/shell/tests/run_fuzz.sh" "$build/shell/tests/fuzz/device_config_fuzz" \
    "$top/shell/tests/device_config_fuzz_seeds" "$build/bench/device_config_fuzz_corpus" \
    -dict="$top/shell/tests/device_config_fuzz.dict" -max_total_time="$seconds" -print_final_stats=1 "$@"
