#!/usr/bin/env bash
# Builds greldock and runs it once on a copy of the example BBS tree in example/,
# then shows what the run wrote. The repository itself is never changed.
# Installs cmake, g++ and make first when they are missing (see packages.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/packages.sh"
greldock_install_missing "${greldock_build_packages[@]}"

# The build's output is shown only when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/greldock-build-XXXXXX")
if ! { cmake -S "$top" -B "$top/build" -DGRELDOCK_TESTS=OFF &&
       cmake --build "$top/build" --target greldock -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "== the build failed" >&2
    rm -f "$log"
    exit 1
fi
rm -f "$log"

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
