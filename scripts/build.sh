#!/bin/sh
# One entry point for the README's commands, so that they cannot drift apart.
#   scripts/build.sh run [ARGS...]   set up, build, then run quenvar-cli with ARGS (help by default)
#   scripts/build.sh test [PRESET]   set up, build and run the whole test suite (preset: default, sanitize)
set -eu
cd "$(dirname "$0")/.."
action=${1:-run}
[ $# -gt 0 ] && shift

scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs" CTEST_PARALLEL_LEVEL="$jobs"

case "$action" in
run)
    cmake --preset default >/dev/null
    cmake --build --preset default
    [ $# -gt 0 ] || set -- help
    exec build/default/cli/quenvar-cli "$@"
    ;;
test)
    preset=${1:-default}
    cmake --workflow --preset "$preset"
    ;;
*)
    echo "usage: $0 run [ARGS...] | test [default|sanitize]" >&2
    exit 2
    ;;
esac
