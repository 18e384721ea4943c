#!/bin/sh
# Installs what building and testing need on a Debian 12 machine (run as root),
# and any further packages named as arguments, only when something is missing.
set -eu
packages="cmake g++ make git ca-certificates qtbase5-dev tzdata util-linux mount $*"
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
