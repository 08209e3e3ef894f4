#!/usr/bin/env bash
# Builds the Debian package from a build directory and checks what a sysop
# who installs it gets: lintian finds no error and no warning, every program
# in it runs on the example BBS tree exactly as the build's own program does,
# and man finds every program's page and renders it without a warning.
#
#   scripts/check-package.sh [BUILD_DIR]     (default: build)
#
# The package is unpacked into a scratch root (dpkg-deb -x); nothing is
# installed on this machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)

fail() {
    echo "check-package: $*" >&2
    exit 1
}

rm -f "$build"/greldock_*.deb
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
    cat "$build/cpack.log" >&2
    fail "cpack -G DEB failed"
fi
debs=("$build"/greldock_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || fail "cpack made no greldock_*.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "package $(basename "$deb")"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/greldock-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# lintian: no error and no warning; and every override still matches a tag,
# so that none outlives its reason.
# lintian's advice not to run as root is no finding about the package.
lintian_status=0
# lintian leaves files of its own in TMPDIR; they go with the scratch folder.
mkdir "$scratch/lintian"
report=$(TMPDIR="$scratch/lintian" lintian --display-info --fail-on error,warning "$deb" 2>&1) ||
    lintian_status=$?
report=$(grep -v '^running with root privileges is not recommended!$' <<<"$report" || true)
if [ "$lintian_status" -ne 0 ]; then
    echo "$report" >&2
    fail "lintian found errors or warnings (status $lintian_status)"
fi
if grep -E "^[A-Z]: greldock: (unused|mismatched)-override" <<<"$report"; then
    fail "an override in packaging/lintian-overrides no longer matches"
fi
echo "lintian: no error, no warning"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

changelog_version=$(gzip -dc "$root/usr/share/doc/greldock/changelog.Debian.gz" |
    sed -n '1s/^greldock (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] ||
    fail "packaging/changelog.Debian starts with version '$changelog_version', the package is $version"

# run_example PROGRAM OUT [ARGUMENT...]: runs PROGRAM as the BBS would, on a
# fresh copy of example/ that lies at the same path for every run (the report
# of greldock-check names it), and keeps its output, status and tree in OUT.
tree="$scratch/tree"
run_example() {
    local program=$1 out=$2
    shift 2
    rm -rf "$tree"
    mkdir -p "$tree" "$out"
    cp -R "$top/example/." "$tree/"
    local status=0
    (cd "$tree" && GRELDOCK_DRIVE_C="$tree" "$program" "$@") \
        >"$out/stdout" 2>"$out/stderr" </dev/null || status=$?
    echo "$status" >"$out/status"
    cp -R "$tree" "$out/tree"
    # The free room greldock-check reports moves between two runs on a busy
    # disk; everything else it reports must be the same.
    sed -i -E '/ free now$/s/[0-9]+/N/g' "$out/stdout"
}

# How each program is run to compare it with the build's; a program with no
# run of its own here is compared by what --version prints.
arguments_for() {
    case $1 in
        greldock) ;;
        greldock-check) echo --show ;;
        # The example's drop file is the classic form: converted onto itself.
        greldock-door) echo bbs/tribbs.sys ;;
        *) echo --version ;;
    esac
}

programs=()
for program in "$root"/usr/bin/*; do
    programs+=("$(basename "$program")")
done
for required in greldock greldock-check; do
    [ -x "$root/usr/bin/$required" ] || fail "the package has no /usr/bin/$required"
done

manpath="$root/usr/share/man"
for name in "${programs[@]}"; do
    [ -x "$build/$name" ] || fail "no $build/$name to compare the package's $name with"
    read -r -a arguments <<<"$(arguments_for "$name")"
    run_example "$build/$name" "$scratch/build-run/$name" "${arguments[@]}"
    run_example "$root/usr/bin/$name" "$scratch/package-run/$name" "${arguments[@]}"
    diff -r "$scratch/build-run/$name" "$scratch/package-run/$name" ||
        fail "the package's $name ran differently from $build/$name"
    echo "$name${arguments[*]:+ ${arguments[*]}}: the package's program runs as the build's (status $(cat "$scratch/package-run/$name/status"))"

    page="$manpath/man1/$name.1.gz"
    [ -f "$page" ] || fail "the package has no manual page for $name"
    found=$(man -M "$manpath" -w "$name") || fail "man does not find $name"
    [ "$found" = "$page" ] || fail "man finds $found for $name, not $page"
    warnings=$(MANWIDTH=80 man -M "$manpath" --warnings "$name" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $name warns: $warnings"
    gzip -dc "$page" | grep '^\.TH ' | grep -qF " ${version%-*}\"" ||
        fail "the manual page of $name does not name version ${version%-*}"
    echo "man $name: found and rendered without a warning"
done
