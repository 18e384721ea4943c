#!/bin/sh
# Builds the Debian package and checks it: its files, its dependencies, the
# hardening of its binary, and that the installed binary runs. Run as root: the
# check installs the package and removes it again.
#   scripts/package.sh         build and check
#   scripts/package.sh build   build only
set -eu
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
scripts/setup.sh dpkg-dev file binutils
export CMAKE_BUILD_PARALLEL_LEVEL="$(nproc 2>/dev/null || echo 4)"
cmake --workflow --preset package
deb=$(ls -t build/package/quenvar-cli_*.deb | head -n 1)
echo "package: $deb"
[ "${1:-check}" = build ] && exit 0

fail() {
    echo "package check failed: $*" >&2
    exit 1
}

dpkg-deb -c "$deb"
dpkg-deb -c "$deb" | grep -q ' \./usr/bin/quenvar-cli$' || fail "no /usr/bin/quenvar-cli"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt5core5a libqt5network5; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done

# The packaged binary, as built: PIE, full RELRO, stack protector, and every source
# compiled with fortification (which adds checked calls only where a buffer's size is
# known and a call could overrun it).
grep -q -- '-D_FORTIFY_SOURCE=2' build/package/compile_commands.json || fail "not fortified"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
binary="$work/usr/bin/quenvar-cli"
readelf -d "$binary" | grep -E 'BIND_NOW|FLAGS'
readelf -lW "$binary" | grep -q GNU_RELRO || fail "no RELRO segment"
readelf -d "$binary" | grep -q BIND_NOW || fail "not linked with -z now"
readelf -d "$binary" | grep -Eq 'FLAGS_1.*PIE' || fail "not a PIE"
readelf --dyn-syms -W "$binary" | grep -q __stack_chk_fail || fail "no stack protector"
readelf --dyn-syms -W "$binary" | grep -Eo '__[a-z_]+_chk[a-z_]*' | sort -u

# Installed as a user would install it, then run.
dpkg -i "$deb"
out=$(/usr/bin/quenvar-cli help) || fail "the installed binary does not run"
echo "$out" | head -n 1 | grep -q '^quenvar-cli - ' || fail "unexpected help text"
/usr/bin/quenvar-cli -app-version
dpkg -r quenvar-cli
echo "package check passed"
