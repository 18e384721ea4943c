#!/bin/sh
# Installs what building and testing need on a Debian 12 machine (run as root).
#   scripts/setup.sh [PACKAGE...]   further packages a caller needs (scripts/fuzz.sh: clang)
set -eu
packages="cmake g++ make git ca-certificates qtbase5-dev tzdata util-linux mount"
packages="$packages $*"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi
