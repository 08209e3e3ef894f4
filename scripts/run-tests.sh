#!/usr/bin/env bash
# Checks the sources' format (scripts/check-format.sh), then builds greldock
# with its tests and runs every test (among them the replay of every fuzzing
# harness's kept inputs): once in the normal build, then a short fuzzing run of
# every harness with a fixed seed and a fixed number of runs (clang and its
# libFuzzer runtime), then every test once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
# After the normal build's tests it builds the Debian package and checks it
# (scripts/check-package.sh). Installs the Debian packages all this needs
# first when they are missing (see packages.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/packages.sh"
greldock_install_missing "${greldock_test_packages[@]}"
jobs=$(nproc)

run_suite() {
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" -DGRELDOCK_TESTS=ON -DGRELDOCK_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== format"
"$top/scripts/check-format.sh"
echo "== tests"
run_suite "$top/build"
echo "== the Debian package"
"$top/scripts/check-package.sh" "$top/build"
echo "== fuzzing, a fixed seed and a fixed number of runs per harness"
"$top/scripts/run-fuzz.sh" --fixed
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DGRELDOCK_SANITIZE=ON
