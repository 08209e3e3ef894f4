#!/usr/bin/env bash
# Builds the Debian package from a build directory and checks what a sysop
# who installs it gets: lintian finds no error and no warning, every program
# in it is a static program of the package's architecture (as `file` names
# it), every program runs on the example BBS tree exactly as the build's own
# program does, the node script is the source's and its settings a conffile in
# /etc, the set-up guide and the example tree it copies are there, and man
# finds every program's page and renders it without a warning.
#
#   scripts/check-package.sh [BUILD_DIR [REFERENCE_DEB]]     (default: build)
#
# With REFERENCE_DEB (the native build's package, for a cross build's) the
# package must also hold what that one holds: the same files with the same
# modes and owners, each byte for byte but the programs, and the same control
# fields but Architecture and Installed-Size.
#
# A cross build's package (cmake/toolchains/) is of the toolchain's
# architecture, and its programs run under the build's emulator
# (CMAKE_CROSSCOMPILING_EMULATOR in its CMakeCache.txt), the build's and the
# package's alike. The package is unpacked into a scratch root (dpkg-deb -x);
# nothing is installed on this machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
reference=${2:-}

fail() {
    echo "check-package: $*" >&2
    exit 1
}

rm -f "$build"/greldock_*.deb
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
    cat "$build/cpack.log" >&2
    fail "cpack -G DEB failed"
fi
# The package's architecture: the toolchain's in a cross build, else this
# machine's.
architecture=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' \
    "$build/CPackConfig.cmake")
architecture=${architecture:-$(dpkg --print-architecture)}
debs=("$build"/greldock_*_"$architecture".deb)
[ -f "${debs[0]}" ] || fail "cpack made no greldock_*_$architecture.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] ||
    fail "$(basename "$deb") says it is for $(dpkg-deb -f "$deb" Architecture), not $architecture"
echo "package $(basename "$deb")"

# What `file` says of a program of each architecture the project packages.
case $architecture in
    amd64) machine="ELF 64-bit LSB .*, x86-64," ;;
    arm64) machine="ELF 64-bit LSB .*, ARM aarch64," ;;
    armhf) machine="ELF 32-bit LSB .*, ARM, EABI5 " ;;
    *) fail "no description of an $architecture program to check the package's programs against" ;;
esac

# The emulator that runs a cross build's programs here, as words; none for a
# native build.
emulator=()
emulator_list=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ -n "$emulator_list" ]; then
    IFS=';' read -r -a emulator <<<"$emulator_list"
    command -v "${emulator[0]}" >/dev/null || fail "no emulator ${emulator[0]} to run $build's programs"
    echo "the programs run under ${emulator[*]}"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/greldock-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# lintian: no error and no warning; and every override still matches a tag,
# so that none outlives its reason.
# lintian's advice not to run as root says nothing about the package.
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
    (cd "$tree" && GRELDOCK_DRIVE_C="$tree" ${emulator[@]+"${emulator[@]}"} "$program" "$@") \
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
# check_page NAME: man finds NAME's page in the package and renders it cleanly.
check_page() {
    local name=$1
    page="$manpath/man1/$name.1.gz"
    [ -f "$page" ] || fail "the package has no manual page for $name"
    found=$(man -M "$manpath" -w "$name") || fail "man does not find $name"
    [ "$found" = "$page" ] || fail "man finds $found for $name, not $page"
    warnings=$(MANWIDTH=80 man -M "$manpath" --warnings "$name" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $name warns: $warnings"
    gzip -dc "$page" | grep '^\.TH ' | grep -qF " ${version%-*}\"" ||
        fail "the manual page of $name does not name version ${version%-*}"
    echo "man $name: found and rendered without a warning"
}

# The scripts the package installs beside the programs: the source's own
# bytes, and a shell that can read them.
scripts=(greldock-node)
for name in "${scripts[@]}"; do
    [ -x "$root/usr/bin/$name" ] || continue
    cmp -s "$top/packaging/$name" "$root/usr/bin/$name" ||
        fail "the package's /usr/bin/$name is not packaging/$name"
    sh -n "$root/usr/bin/$name" || fail "the package's $name is no valid sh script"
    echo "$name: packaging/$name, a valid sh script"
    check_page "$name"
done
if [ -x "$root/usr/bin/greldock-node" ]; then
    cmp -s "$top/packaging/node.conf" "$root/etc/greldock/node.conf" ||
        fail "the package's /etc/greldock/node.conf is not packaging/node.conf"
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/greldock/node.conf ||
        fail "/etc/greldock/node.conf is not a conffile of the package"
    echo "/etc/greldock/node.conf: packaging/node.conf, a conffile"
fi

# What the set-up guide tells the sysop to read and copy.
docdir="$root/usr/share/doc/greldock"
cmp -s "$top/docs/bbs-setup.md" "$docdir/bbs-setup.md" ||
    fail "the package's bbs-setup.md is not docs/bbs-setup.md"
diff -r "$top/example" "$docdir/example" >/dev/null ||
    fail "the package's example tree is not example/"
echo "bbs-setup.md and the example tree: the source's"

for name in "${programs[@]}"; do
    [[ " ${scripts[*]} " != *" $name "* ]] || continue
    [ -x "$build/$name" ] || fail "no $build/$name to compare the package's $name with"
    description=$(file -b "$root/usr/bin/$name")
    grep -Eq "^$machine" <<<"$description" ||
        fail "the package's $name is no $architecture program: $description"
    grep -q ", statically linked," <<<"$description" ||
        fail "the package's $name is not statically linked: $description"
    echo "$name: ${description%%, BuildID*}"
    read -r -a arguments <<<"$(arguments_for "$name")"
    run_example "$build/$name" "$scratch/build-run/$name" "${arguments[@]}"
    run_example "$root/usr/bin/$name" "$scratch/package-run/$name" "${arguments[@]}"
    diff -r "$scratch/build-run/$name" "$scratch/package-run/$name" ||
        fail "the package's $name ran differently from $build/$name"
    echo "$name${arguments[*]:+ ${arguments[*]}}: the package's program runs as the build's (status $(cat "$scratch/package-run/$name/status"))"

    check_page "$name"
done

if [ -n "$reference" ]; then
    [ -f "$reference" ] || fail "no package $reference to compare $(basename "$deb") with"
    # Mode, owner and path of every entry.
    entries() { dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }'; }
    diff <(entries "$reference") <(entries "$deb") ||
        fail "$(basename "$deb") holds other files than $(basename "$reference")"
    fields() { dpkg-deb -f "$1" | grep -Ev '^(Architecture|Installed-Size):'; }
    diff <(fields "$reference") <(fields "$deb") ||
        fail "$(basename "$deb") has other control fields than $(basename "$reference")"
    dpkg-deb -x "$reference" "$scratch/reference"
    diff -r -x bin "$scratch/reference/usr" "$root/usr" ||
        fail "$(basename "$deb") holds other bytes than $(basename "$reference") beside the programs"
    echo "the same files as $(basename "$reference"), the programs aside byte for byte"
fi
