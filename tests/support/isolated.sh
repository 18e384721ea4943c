#!/bin/sh
# Runs one test program in a private mount namespace with its own empty tmpfs
# on /tmp: tests then run in parallel and can never meet a real agent's socket.
set -eu
if [ "${QUENVAR_ISOLATION_STAGE:-}" != inner ]; then
    if [ "$(id -u)" = 0 ]; then
        exec env QUENVAR_ISOLATION_STAGE=inner unshare -m --propagation private "$0" "$@"
    fi
    exec env QUENVAR_ISOLATION_STAGE=inner unshare -r -m --propagation private "$0" "$@"
fi
mount -t tmpfs -o mode=1777 tmpfs /tmp
unset QUENVAR_ISOLATION_STAGE
# Tests that bind the agent's socket paths refuse to run without this mark.
export QUENVAR_TMP_ISOLATED=1
exec "$@"
