#!/usr/bin/env bash
# Builds greldock and runs it once on a copy of the example BBS tree in example/,
# then shows what the run wrote. The repository itself is never changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target greldock -j "$(nproc)" >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/greldock-example-XXXXXX")
cp -R "$top/example/." "$scratch/"
echo "== drive C: is $scratch"
echo "== running greldock"
status=0
(cd "$scratch" && GRELDOCK_DRIVE_C="$scratch" "$top/build/greldock") || status=$?
echo "== exit status $status"
for file in "$scratch"/bbs/display/*; do
    case "$(basename "$file")" in readme.txt) continue ;; esac
    echo "== $(basename "$file") ($(wc -c <"$file") bytes, lines end in CR LF)"
    tr -d '\r' <"$file"
done
echo "== the scratch tree stays at $scratch"
