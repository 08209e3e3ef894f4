#!/usr/bin/env bash
# Fails when a C or C++ source of the repository differs from what
# clang-format makes of it with the repository's .clang-format. Skipped, with
# a message, where clang-format is not installed.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    format the sources in place
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if ! command -v clang-format >/dev/null 2>&1; then
    echo "format check skipped: clang-format is not installed"
    exit 0
fi
# The repository's own sources: git's list where git can give it, else every
# C and C++ file below the source folders.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git -C "$top" ls-files '*.c' '*.cpp' '*.h')
else
    mapfile -t sources < <(find src tests fuzz bench -type f \( -name '*.c' -o -name '*.cpp' \
        -o -name '*.h' \) | sort)
fi
if [ ${#sources[@]} -eq 0 ]; then
    echo "check-format: no sources found below $top" >&2
    exit 1
fi
if [ "${1:-}" = --fix ]; then
    clang-format -i "${sources[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "check-format: the sources above differ from their clang-format form;" \
        "scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "format check: ${#sources[@]} sources as clang-format has them"
