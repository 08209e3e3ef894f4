#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every source that a
# build's compile_commands.json lists (the build exports it), and fails on any
# finding. Skipped, with a message, where clang-tidy is not installed.
#   scripts/check-tidy.sh [BUILD_DIR]    default: build; JOBS=N sets the parallel runs
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
if ! command -v run-clang-tidy >/dev/null 2>&1 || ! command -v clang-tidy >/dev/null 2>&1; then
    echo "tidy check skipped: clang-tidy is not installed"
    exit 0
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-tidy: $build/compile_commands.json is missing: configure that build first" >&2
    exit 1
fi
log=$(mktemp "${TMPDIR:-/tmp}/greldock-tidy-XXXXXX")
trap 'rm -f "$log"' EXIT
# clang reads the GCC build's options: it skips the warning options it lacks.
# Only the repository's own sources, none of CMake's generated ones.
if ! run-clang-tidy -p "$build" -j "${JOBS:-$(nproc)}" -quiet -extra-arg=-Wno-unknown-warning-option \
        "^$top/(src|tests|bench|fuzz)/" >"$log" 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -Ev '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? (and [0-9]+ errors? )?generated)' >&2
    echo "check-tidy: clang-tidy reported the findings above" >&2
    exit 1
fi
count=$(grep -cE "\"file\": \"$top/(src|tests|bench|fuzz)/" "$build/compile_commands.json")
echo "tidy check: $count sources as .clang-tidy has them"
