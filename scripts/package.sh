#!/bin/sh
# Builds the Debian package and checks it: lintian, its files, its dependencies,
# its manual page, the hardening of its binary, and that it installs and runs. Run
# as root: the check installs the package and removes it again, so it refuses to
# run where quenvar-cli is installed already.
#   scripts/package.sh         build and check
#   scripts/package.sh build   build only
set -eu
cd "$(dirname "$0")/.."
# The package's directories take their modes from the umask of the build and CPack
# (files get theirs from the install rules): 0755, as Debian wants them.
umask 022
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies; lintian
# checks the package against Debian's policy, man-db renders the manual page.
scripts/setup.sh dpkg-dev file binutils lintian man-db
export CMAKE_BUILD_PARALLEL_LEVEL="$(nproc 2>/dev/null || echo 4)"
cmake --workflow --preset package
deb=$(ls -t build/package/quenvar-cli_*.deb | head -n 1)
echo "package: $deb"
[ "${1:-check}" = build ] && exit 0

fail() {
    echo "package check failed: $*" >&2
    exit 1
}

# Installing and removing the package would replace, then delete, what is there. A
# throwaway root would spare it, but would not prove that dpkg installs the package
# on a real system, its dependencies checked; so the check refuses instead.
status=$(dpkg-query -W -f='${db:Status-Status}' quenvar-cli 2>/dev/null || true)
if [ -n "$status" ] && [ "$status" != not-installed ]; then
    fail "quenvar-cli is already on this machine (dpkg status: $status); the check would replace and then remove it. Remove it first (dpkg -r quenvar-cli), or only build with '$0 build'."
fi
files=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print substr($6, 2) }')
for file in $files; do
    [ ! -e "$file" ] || fail "$file exists already; the check would replace and then remove it"
done

# Debian's policy: nothing but the copyright file, which waits for the project's
# licence, may be reported as an error or a warning.
lintian --fail-on none --display-info --pedantic "$deb" >build/package/lintian.txt 2>&1 ||
    { cat build/package/lintian.txt; fail "lintian did not run"; }
cat build/package/lintian.txt
if grep -E '^[EW]: ' build/package/lintian.txt | grep -vq '^E: quenvar-cli: no-copyright-file$'; then
    fail "lintian reports errors or warnings"
fi

dpkg-deb -c "$deb"
for file in /usr/bin/quenvar-cli /usr/share/man/man1/quenvar-cli.1.gz \
    /usr/share/doc/quenvar-cli/changelog.gz; do
    echo "$files" | grep -qx "$file" || fail "no $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt5core5a libqt5network5; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done

# The packaged binary, as built: PIE, full RELRO, stack protector, and every source
# compiled with fortification (which adds checked calls only where a buffer's size is
# known and a call could overrun it).
unfortified=$(awk '
    /^ *"command": / { command = $0 }
    /^ *"file": / {
        entries++
        if (index(command, " -D_FORTIFY_SOURCE=2 ") == 0) {
            file = $0
            sub(/^ *"file": "/, "", file)
            sub(/",?$/, "", file)
            print file
            exit
        }
    }
    END { if (entries == 0) print "(no source at all)" }
' build/package/compile_commands.json)
[ -z "$unfortified" ] || fail "not compiled with -D_FORTIFY_SOURCE=2: $unfortified"
work=$(mktemp -d)
installed=no
cleanup() {
    [ "$installed" = no ] || dpkg -r quenvar-cli
    rm -rf "$work"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$work"
binary="$work/usr/bin/quenvar-cli"
readelf -d "$binary" | grep -E 'BIND_NOW|FLAGS'
readelf -lW "$binary" | grep -q GNU_RELRO || fail "no RELRO segment"
readelf -d "$binary" | grep -q BIND_NOW || fail "not linked with -z now"
readelf -d "$binary" | grep -Eq 'FLAGS_1.*PIE' || fail "not a PIE"
readelf --dyn-syms -W "$binary" | grep -q __stack_chk_fail || fail "no stack protector"
readelf --dyn-syms -W "$binary" | grep -Eo '__[a-z_]+_chk[a-z_]*' | sort -u

# The manual page renders without a warning; the changelog is the package's version.
page="$work/usr/share/man/man1/quenvar-cli.1.gz"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
version=$(dpkg-deb -f "$deb" Version)
changelog="$work/usr/share/doc/quenvar-cli/changelog.gz"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
    fail "the changelog is not that of version $version"

# Installed as a user would install it, then run, then removed again (also when a
# check fails, or the installation fails halfway).
installed=yes
dpkg -i "$deb"
out=$(/usr/bin/quenvar-cli help) || fail "the installed binary does not run"
echo "$out" | head -n 1 | grep -q '^quenvar-cli - ' || fail "unexpected help text"
/usr/bin/quenvar-cli -app-version
dpkg -L quenvar-cli | grep -qx /usr/share/man/man1/quenvar-cli.1.gz || fail "no manual page installed"
installed=no
dpkg -r quenvar-cli
echo "package check passed"
