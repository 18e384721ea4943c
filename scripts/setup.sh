#!/bin/sh
# Installs what building and testing need on a Debian 12 machine (run as root),
# and any further packages named as arguments, only when something is missing. A
# plain user's run only checks: it fails, naming what is missing, rather than let
# apt-get fail on its lock.
set -eu
packages="cmake g++ make git ca-certificates qtbase5-dev tzdata util-linux mount $*"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -n "$missing" ] || exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: missing packages:$missing; install them as root with: apt-get install --no-install-recommends$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends $missing
