#!/usr/bin/env bash
# Builds the Windows x64 programs and their tests with MinGW-w64
# (cmake/toolchains/x86_64-w64-mingw32.cmake) in build-x86_64-w64-mingw32/,
# runs the suite under Wine in a Wine prefix of that build's own, makes the
# zip with CPack and checks it, and compares what the Windows programs write
# with what the Linux build's programs write (scripts/compare-windows-results.sh).
#   scripts/run-windows-tests.sh
# The Linux programs come from build/, which the test command builds before;
# they are built there when missing. Nothing is left outside the build tree,
# and the prefix's Wine server is stopped at the end.
# Installs the Debian packages this needs first when they are missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/packages.sh"
greldock_install_missing "${greldock_build_packages[@]}" "${greldock_windows_packages[@]}"
jobs=${GRELDOCK_JOBS:-$(nproc)}
build=$top/build-x86_64-w64-mingw32
linux=$top/build
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
# Wine spells the host's file names in the locale's character set, and only a
# UTF-8 one holds every code page 437 name; a fresh machine may set no locale.
export LC_ALL=C.UTF-8
# Wine's own temporary files go below the build too.
export TMPDIR=$build/tmp
mkdir -p "$TMPDIR"
# The test launcher (cmake/toolchains/wine-launcher.sh) runs once more a
# program that Wine failed to start, and notes it here; the step tells how
# many it ran again and what Wine said, pass or fail.
retries=$build/wine-retries.log
export GRELDOCK_WINE_RETRY_LOG=$retries
: >"$retries"
report_retries() {
    local count
    count=$(grep -c '^[^ ]' "$retries" 2>/dev/null || true)
    if [ "${count:-0}" -eq 0 ]; then
        echo "== Wine started every program at the first try"
        return 0
    fi
    echo "== Wine failed to start $count program(s), each of which ran once more:"
    cat "$retries"
    return 0
}
# A bare return in a trap gives the status the script is ending with, which
# would stop the trap before it stops the server: the report returns 0.
trap 'report_retries || true; wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; rm -rf "$TMPDIR"' EXIT

echo "== the Windows build"
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" \
    -DGRELDOCK_TESTS=ON -DGRELDOCK_WERROR=ON >/dev/null
# Made once, quietly, before the build: the build lists each test program's
# tests by running it under Wine. Without .NET and the HTML engine, which no
# program here needs, so that wineboot offers to fetch neither.
if [ ! -e "$WINEPREFIX/system.reg" ]; then
    echo "== making the Wine prefix"
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1
    wineserver -w
fi
# One Wine server for the prefix from here to the end. Wine's own ends with
# its last program, and a program that starts just then finds it going
# ("wine client error:0: recvmsg: Connection reset by peer") and fails
# without running; ctest starts hundreds of programs one after another. The
# server's Windows services start with it, on /dev/null: started by a test
# program, they would hold its output pipe open after it ends.
wineserver -p
wineboot >/dev/null 2>&1 </dev/null
cmake --build "$build" -j "$jobs"

echo "== the tests under Wine"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== the zip"
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/greldock-*-windows-x64.zip)
unpacked=$build/zip-check
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
# Everything in the folder the guide names, C:\GRELDOCK once unpacked.
folder=$unpacked/GRELDOCK
[ "$(ls "$unpacked")" = GRELDOCK ] || { echo "the zip unpacks into $(ls "$unpacked"), not GRELDOCK" >&2; exit 1; }
text_files=(README.md LICENSE bbs-setup.md GRELDOCK-NODE.CMD greldock.txt greldock-check.txt
    greldock-door.txt example/tribbs/greldock.cfg example/bbs/tribbs.sys example/bbs/welcome.txt
    example/bbs/display/readme.txt)
for name in greldock.exe greldock-check.exe greldock-door.exe "${text_files[@]}"; do
    [ -s "$folder/$name" ] || { echo "the zip lacks $name" >&2; exit 1; }
done
cmp -s <(tr -d '\r' <"$folder/bbs-setup.md") <(tr -d '\r' <"$top/docs/bbs-setup.md") ||
    { echo "the zip's bbs-setup.md is not docs/bbs-setup.md" >&2; exit 1; }
# Every text line ends in CR LF, as every Windows editor shows it.
for name in "${text_files[@]}"; do
    if LC_ALL=C grep -qv $'\r$' "$folder/$name"; then
        echo "the zip's $name has a line that does not end in CR LF" >&2
        exit 1
    fi
done
# The manual pages as plain text: no overstrikes, no escape sequences, every
# table laid out.
if grep -l $'\b\|\e' "$folder"/*.txt; then
    echo "a manual page in the zip is not plain text" >&2
    exit 1
fi
if grep -l '^T{\|^\.TS\|^T}' "$folder"/*.txt; then
    echo "a manual page in the zip shows its table markup" >&2
    exit 1
fi
# The pages' Windows edition: nothing that only a Linux host has.
if grep -n -E 'flock|SIGHUP|SIGTERM|SIGKILL|umask|/srv/|/var/|Linux|host root /' "$folder"/*.txt; then
    echo "a manual page in the zip speaks of Linux, not of Windows" >&2
    exit 1
fi
# Only Windows' own DLLs beside the programs: everything else is linked in.
system_dlls=" kernel32.dll msvcrt.dll shell32.dll advapi32.dll user32.dll ntdll.dll "
for program in "$folder"/*.exe; do
    description=$(file -b "$program")
    case $description in
        "PE32+ executable (console) x86-64"*) ;;
        *) echo "$(basename "$program") is $description" >&2; exit 1 ;;
    esac
    for dll in $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p'); do
        lower=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
        [[ $system_dlls == *" $lower "* ]] ||
            { echo "$(basename "$program") needs $dll beside it" >&2; exit 1; }
    done
    echo "$(basename "$program"): $description, Windows' own DLLs only"
done
# The zip's node batch file, its settings pointed at a copy of the zip's
# example tree (Wine's drive Z: is this machine's root): a notice, the node's
# log and the history, and the door's status handed on.
board=$unpacked/board
cp -R "$folder/example" "$board"
mkdir -p "$board/NODE1" "$unpacked/logs"
printf '%s\r\n' 2 5 115200 "Example BBS" 57 "Ann Newcomer" Annie 10 30 1 1 >"$board/NODE1/DOOR32.SYS"
node_cmd=$folder/GRELDOCK-NODE.CMD
# Windows paths of the scratch folders, through drive Z:, kept from any
# escape processing by going through the environment.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
BOARD_SETTING=$(windows_path "$board") LOGS_SETTING=$(windows_path "$unpacked/logs") awk '
    /^set "BOARD=/ { print "set \"BOARD=" ENVIRON["BOARD_SETTING"] "\"\r"; next }
    /^set "SCREEN=/ { print "set \"SCREEN=" ENVIRON["LOGS_SETTING"] "\\NODE{node}.LOG\"\r"; next }
    /^set "HISTORY=/ { print "set \"HISTORY=" ENVIRON["LOGS_SETTING"] "\\NOTICES.LOG\"\r"; next }
    { print }' "$node_cmd" >"$node_cmd.new"
mv "$node_cmd.new" "$node_cmd"
# Runs the node batch file for node 1 and a drop file; node_status is its
# status. Wine's own start now and then fails a program it starts (see
# cmake/toolchains/wine-launcher.sh): a status other than the one expected is
# shown with what Wine said, and the batch file is run once more.
run_node() {
    local expected=$1 drop=$2 attempt
    for attempt in 1 2; do
        node_status=0
        (cd "$board" && wine cmd /c "$(windows_path "$node_cmd")" 1 "$drop" </dev/null \
            >/dev/null 2>"$unpacked/node-wine.log") || node_status=$?
        [ "$node_status" -eq "$expected" ] && return
        echo "GRELDOCK-NODE.CMD with $drop ended with status $node_status, not $expected (try $attempt); Wine said:"
        cat "$unpacked/node-wine.log"
    done
}
run_node 0 'NODE1\DOOR32.SYS'
[ "$node_status" -eq 0 ] || { echo "GRELDOCK-NODE.CMD ended with status $node_status" >&2; exit 1; }
[ -s "$board/bbs/display/57.BBS" ] && grep -aq 'Ann Newcomer' "$board/bbs/display/1.BBS" &&
    grep -aq $'node 1, user 57\r$' "$unpacked/logs/NOTICES.LOG" && [ -s "$unpacked/logs/NODE1.LOG" ] ||
    { echo "GRELDOCK-NODE.CMD did not run the door as its settings say" >&2; exit 1; }
run_node 4 'NODE1\NONE.SYS'
[ "$node_status" -eq 4 ] || { echo "GRELDOCK-NODE.CMD handed on status $node_status, not the door's 4" >&2; exit 1; }
echo "GRELDOCK-NODE.CMD: runs the door for its node and hands on its status"
rm -rf "$unpacked"

echo "== the Windows programs against the Linux programs"
if [ ! -x "$linux/greldock" ] || [ ! -x "$linux/greldock-door" ] || [ ! -x "$linux/greldock-check" ]; then
    cmake -S "$top" -B "$linux" >/dev/null
    cmake --build "$linux" -j "$jobs" --target greldock greldock-check greldock-door
fi
"$top/scripts/compare-windows-results.sh" "$linux" "$build"
