#!/usr/bin/env bash
# The long run of the TFTP engine's fuzz target (the tests run it briefly).
# The corpus it grows is kept in the build folder, so each run goes on from
# the last.
#   bench/tftp_engine_fuzz.sh [SECONDS] [more libFuzzer options ...]   (default 1800 s)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD_DIR:-$top/build}
seconds=${1:-1800}
shift || true
cmake --build "$build" --target tftp_engine_fuzz
exec bash "$top/shell/tests/run_fuzz.sh" "$build/transfer/tests/fuzz/tftp_engine_fuzz" \
    "$top/transfer/tests/tftp_engine_fuzz_seeds" "$build/bench/tftp_engine_fuzz_corpus" \
    -dict="$top/transfer/tests/tftp_engine_fuzz.dict" -max_total_time="$seconds" -print_final_stats=1 "$@"
