#!/usr/bin/env bash
# Checks the sources' format (scripts/check-format.sh), then builds greldock
# with its tests and runs every test, then runs clang-tidy over the build's
# sources (scripts/check-tidy.sh) (among them the replay of every fuzzing
# harness's kept inputs): once in the normal build, then a short fuzzing run of
# every harness with a fixed seed and a fixed number of runs (clang and its
# libFuzzer runtime), then every test once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
# After the normal build's tests it builds the Debian package and checks it
# (scripts/check-package.sh); after the ARM builds, the Windows build runs its
# suite under Wine (scripts/run-windows-tests.sh). Installs the Debian packages all this needs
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
echo "== clang-tidy"
"$top/scripts/check-tidy.sh" "$top/build"
echo "== the Debian package"
"$top/scripts/check-package.sh" "$top/build"

# Linux on ARM (arm64 and armhf), cross-built with the toolchains of
# cmake/toolchains/: every test runs under the toolchain's qemu-user-static,
# which ctest and the test support start each program of the target through;
# then the package is checked, and against the native one; then the
# whole-run benchmark runs under the emulator as a smoke test. The fuzzers,
# the sanitizers and Google Benchmark stay native.
native_package=$(ls "$top"/build/greldock_*_"$(dpkg --print-architecture)".deb)
for toolchain in aarch64-linux-gnu arm-linux-gnueabihf; do
    echo "== tests for $toolchain, under its emulator"
    run_suite "$top/build-$toolchain" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$toolchain.cmake"
    echo "== the Debian package for $toolchain"
    "$top/scripts/check-package.sh" "$top/build-$toolchain" "$native_package"
    echo "== the whole-run benchmark for $toolchain, as a smoke test under its emulator"
    BUILD_DIR="$top/build-$toolchain" "$top/bench/run-benchmark.sh"
done

# Windows x64, cross-built with MinGW-w64: the suite under Wine, the zip, and
# the Windows programs' bytes against the Linux build's (the one script, so
# that it can be run alone).
echo "== Windows x64, under Wine"
GRELDOCK_JOBS=$jobs "$top/scripts/run-windows-tests.sh"

echo "== fuzzing, a fixed seed and a fixed number of runs per harness"
"$top/scripts/run-fuzz.sh" --fixed
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DGRELDOCK_SANITIZE=ON
