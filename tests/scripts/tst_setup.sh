#!/bin/sh
# scripts/setup.sh run by a plain user: with a package missing it fails with one line
# on standard error that names the package and the command that installs it as root,
# and never reaches apt-get; with nothing missing it succeeds silently. As root, the
# run drops to nobody, so the test never installs anything.
#   tst_setup.sh <path of scripts/setup.sh>
set -eu
setup=$1
# A private copy that any user can read, wherever the checkout lies.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$setup" "$work/setup.sh"
chmod 755 "$work" "$work/setup.sh"

as_plain_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    else
        "$@"
    fi
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

missing=quenvar-no-such-package
status=0
as_plain_user "$work/setup.sh" "$missing" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "a missing package: exit status 0"
[ ! -s "$work/out" ] || fail "a missing package: standard output: $(cat "$work/out")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "a missing package: standard error: $(cat "$work/err")"
grep -q "missing packages: $missing;" "$work/err" || fail "no package named: $(cat "$work/err")"
grep -q "as root with: apt-get install --no-install-recommends $missing\$" "$work/err" ||
    fail "no command named: $(cat "$work/err")"
echo "PASS: a missing package: $(cat "$work/err")"

# Everything the build needs is there, or the build that runs this test could not
# have been made.
status=0
as_plain_user "$work/setup.sh" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "nothing missing: exit status $status: $(cat "$work/err")"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "nothing missing: output: $(cat "$work/out" "$work/err")"
echo "PASS: nothing missing"
