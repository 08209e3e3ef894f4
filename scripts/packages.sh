# The Debian packages that building greldock and running its tests need: the
# one list of them. scripts/run-example.sh and scripts/run-tests.sh source this
# file and call greldock_install_missing with the list they need.

# cmake, the C++ compiler and make build the programs.
greldock_build_packages=(cmake g++ make)

# The Windows build (scripts/run-windows-tests.sh) takes the MinGW-w64
# compilers with posix threads, Wine (wine64 runs the 64-bit programs) and
# GoogleTest's sources to build it for Windows; groff renders the zip's
# manual pages as text, and file checks the programs in it.
greldock_windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest groff-base file)

# GoogleTest runs the tests, tmux drives the terminal tests, clang and its
# libFuzzer runtime build the fuzzing harnesses, Google Benchmark builds
# bench/, groff checks the manual pages; dpkg-dev and file let CPack work out
# the package's dependencies, lintian checks the package, man-db finds the
# installed pages, clang-format checks the sources' format and clang-tidy
# looks for the faults .clang-tidy names.
# The ARM builds (cmake/toolchains/) take Debian's cross compilers for arm64
# and armhf, GoogleTest's sources (googletest) to build it for the target,
# and qemu-user-static to run the programs and tests on this machine.
greldock_test_packages=("${greldock_build_packages[@]}" libgtest-dev libgmock-dev
    libbenchmark-dev tmux clang libclang-rt-14-dev groff-base dpkg-dev file lintian man-db
    clang-format clang-tidy g++-aarch64-linux-gnu g++-arm-linux-gnueabihf googletest
    qemu-user-static "${greldock_windows_packages[@]}")

# greldock_install_missing PACKAGE...: installs the packages that are not
# installed yet, through apt-get as root; anyone else gets the command to run
# and the script stops before it builds anything.
greldock_install_missing() {
    local missing=() package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "$(basename "$0"): missing Debian packages; install them with:" >&2
        echo "    sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "== installing ${missing[*]}"
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/greldock-apt-XXXXXX")
    if ! { apt-get update -q && DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "$(basename "$0"): installing ${missing[*]} failed" >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
}
