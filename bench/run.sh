#!/bin/sh
# Builds and runs one of the benchmarks that drive the built tool against the fake
# agent, inside the tests' private /tmp. Installs what they need when missing (Debian
# packages, as root); builds in build/bench-e2e.
#   bench/run.sh largeanswer [size in MiB ...]   "templates" on large answers against
#                                                socat | jq (default: 10 100)
#   bench/run.sh flood                           an agent that floods without reading,
#                                                a small and a large request
# BENCH_RUNS=n sets the runs per figure (3); for flood, QUENVAR_BASELINE_CLI=<binary>
# adds the same rows for another build of the tool.
set -eu
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: $0 largeanswer|flood [ARGS...]" >&2; exit 2; }
name=$1
shift
scripts/setup.sh socat jq time

# The build of the default preset (RelWithDebInfo), in a directory of its own.
build=build/bench-e2e
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 4)}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUENVAR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target "bench_$name"
export QUENVAR_CLI_BINARY="$PWD/$build/cli/quenvar-cli" QUENVAR_FAKE_AGENT="$PWD/$build/tests/support/fakeagent" LC_ALL=C.UTF-8
exec tests/support/isolated.sh "$build/bench/bench_$name" "$@"
