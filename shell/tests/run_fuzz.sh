#!/usr/bin/env bash
# Runs a libFuzzer target over its checked-in seeds. New inputs go to CORPUS,
# or, with "-", to a folder removed afterwards (the seeds are never written).
# Inputs that fail are kept in $TARVO_FUZZ_ARTIFACTS (default: fuzz-artifacts
# beside the target) so a failure can be replayed: FUZZER ARTIFACT.
#   run_fuzz.sh FUZZER SEEDS CORPUS|- [libFuzzer options ...]
set -euo pipefail
fuzzer=$1 seeds=$2 corpus=$3
shift 3
if [ "$corpus" = - ]; then
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
fi
mkdir -p "$corpus"
artifacts=${TARVO_FUZZ_ARTIFACTS:-$(dirname "$fuzzer")/fuzz-artifacts}
mkdir -p "$artifacts"
"$fuzzer" -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds"
