#!/bin/sh
# Runs one test program in a private mount namespace with its own empty tmpfs
# on /tmp: tests then run in parallel and can never meet a real agent's socket.
#   isolated.sh PROGRAM [ARGS...]
# A checkout under /tmp stays reachable: each folder right below the real /tmp that
# holds the program, or what QUENVAR_CLI_BINARY, QUENVAR_FAKE_AGENT and
# QUENVAR_TEST_DATA name, is bound back over the new tmpfs; nothing else of it is.
# Where no private mount namespace can be had, the run ends with the exit status
# that tests/e2e/CMakeLists.txt declares as "skipped": QtTest programs count their
# failures only up to 127, so no test program ever exits with it.
set -eu
skipped=200
if [ $# -eq 0 ]; then
    echo "usage: $0 PROGRAM [ARGS...]" >&2
    exit 2
fi
if [ "${QUENVAR_ISOLATION_STAGE:-}" != inner ]; then
    # Root makes a mount namespace; anyone else needs a user namespace for it.
    namespaces="-m"
    [ "$(id -u)" = 0 ] || namespaces="-r -m"
    # A throwaway namespace first, so that a machine without them can be told apart
    # from a failing test.
    # shellcheck disable=SC2086
    if ! why=$(unshare $namespaces --propagation private mount -t tmpfs tmpfs /tmp 2>&1); then
        echo "isolated.sh: skipped: no private mount namespace with its own /tmp here" \
            "(unshare $namespaces: $why)" >&2
        exit "$skipped"
    fi
    # shellcheck disable=SC2086
    exec env QUENVAR_ISOLATION_STAGE=inner unshare $namespaces --propagation private "$0" "$@"
fi
unset QUENVAR_ISOLATION_STAGE

# Each folder to keep is opened before the tmpfs hides it, and bound back through its
# descriptor: a path would lead into the new tmpfs by then, and mount must not
# canonicalize /proc/self/fd/N into one. A path counts as written and as resolved,
# so that a folder reached through a symbolic link comes back under both names.
# kept holds "/<fd><name>" for each folder; names hold anything but "/".
kept=/
fd=3
for path in "$1" "${QUENVAR_CLI_BINARY:-}" "${QUENVAR_FAKE_AGENT:-}" "${QUENVAR_TEST_DATA:-}"; do
    [ -n "$path" ] || continue
    for candidate in "$path" "$(realpath -m -- "$path")"; do
        case $candidate in
        /tmp/*) ;;
        *) continue ;;
        esac
        name=${candidate#/tmp/}
        name=${name%%/*}
        case $name in
        "" | . | ..) continue ;;
        esac
        case $kept in
        */?"$name"/*) continue ;;
        esac
        [ -d "/tmp/$name" ] || continue
        case $name in
        cfipc0 | cfipc_nonroot0)
            echo "isolated.sh: cannot keep /tmp/$name: the agent's socket path must stay free" >&2
            exit 1
            ;;
        esac
        if [ "$fd" -gt 9 ]; then
            echo "isolated.sh: too many folders under /tmp to keep" >&2
            exit 1
        fi
        eval "exec $fd<\"/tmp/\$name\""
        kept="$kept$fd$name/"
        fd=$((fd + 1))
    done
done

mount -t tmpfs -o mode=1777 tmpfs /tmp

set -f
old_ifs=$IFS
IFS=/
for entry in $kept; do
    IFS=$old_ifs
    # The field before the first "/".
    [ -n "$entry" ] || continue
    fd=${entry%"${entry#?}"}
    name=${entry#?}
    mkdir "/tmp/$name"
    mount --bind --no-canonicalize "/proc/self/fd/$fd" "/tmp/$name"
    eval "exec $fd<&-"
done
IFS=$old_ifs
set +f

# Tests that bind the agent's socket paths refuse to run without this mark.
export QUENVAR_TMP_ISOLATED=1
exec "$@"
