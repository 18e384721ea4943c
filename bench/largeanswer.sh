#!/bin/sh
# Memory and time of the tool on large "templates" answers against socat | jq (see
# bench_largeanswer.cpp). Installs what it needs when missing (Debian packages, as
# root), builds in build/largeanswer and runs in the tests' private /tmp.
#   bench/largeanswer.sh [size in MiB ...]      (default: 10 100; BENCH_RUNS=3)
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh socat jq time

# The build of the default preset (RelWithDebInfo), in a directory of its own.
build=build/largeanswer
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 4)}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUENVAR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_largeanswer
export QUENVAR_CLI_BINARY="$PWD/$build/cli/quenvar-cli" QUENVAR_FAKE_AGENT="$PWD/$build/tests/support/fakeagent" LC_ALL=C.UTF-8
exec tests/support/isolated.sh "$build/bench/bench_largeanswer" "$@"
