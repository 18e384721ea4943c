#!/bin/sh
# Builds the fuzz targets (preset fuzz: clang's libFuzzer with ASan and UBSan), replays
# each target's seed corpus, then fuzzes each target for a while.
#   scripts/fuzz.sh [SECONDS]   seconds of fuzzing per target (default 60; 0 replays only)
# The seed corpora in fuzz/corpus are only read: what a run finds goes to a temporary
# directory, and inputs that fail to build/fuzz/findings.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets="fuzz_answer fuzz_fieldvalue fuzz_unmanageddevice fuzz_cligrammar"

scripts/setup.sh clang libclang-rt-14-dev
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 4)}"
cmake --workflow --preset fuzz

# The targets read dates in UTC and piped text in the locale's codec, as the tests do.
export TZ=UTC LC_ALL=C.UTF-8
bin=build/fuzz/fuzz
findings=build/fuzz/findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

failed=""
for target in $targets; do
    seeds=fuzz/corpus/$target
    echo "== $target: replaying $(find "$seeds" -type f | wc -l) seeds"
    if ! "$bin/$target" -artifact_prefix="$findings/$target-" "$seeds"/* \
        >"$work/replay.log" 2>&1; then
        cat "$work/replay.log"
        failed="$failed $target"
        continue
    fi
    [ "$seconds" -gt 0 ] || continue
    echo "== $target: fuzzing for $seconds s"
    mkdir "$work/$target"
    if ! "$bin/$target" -max_total_time="$seconds" -timeout=25 \
        -dict="fuzz/$target.dict" -artifact_prefix="$findings/$target-" \
        "$work/$target" "$seeds" >"$work/fuzz.log" 2>&1; then
        cat "$work/fuzz.log"
        failed="$failed $target"
        continue
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE' "$work/fuzz.log"
done

if [ -n "$failed" ]; then
    echo "fuzzing failed:$failed (inputs in $findings)" >&2
    exit 1
fi
