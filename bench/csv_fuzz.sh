#!/usr/bin/env bash
# The long run of the comment-file loader's and CSV import parser's fuzz target (the tests
# run it briefly). The corpus it grows is kept in the build folder, so each
# run goes on from the last.
#   bench/csv_fuzz.sh [SECONDS] [more libFuzzer options ...]   (default 1800 s)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVO_BUILD_DIR:-$top/build}
seconds=${1:-1800}
shift || true
cmake --build "$build" --target csv_fuzz
exec bash "$top/shell/tests/run_fuzz.sh" "$build/shell/tests/fuzz/csv_fuzz" \
    "$top/shell/tests/csv_fuzz_seeds" "$build/bench/csv_fuzz_corpus" \
    -max_total_time="$seconds" -print_final_stats=1 "$@"
