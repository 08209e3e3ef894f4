#!/usr/bin/env bash
# Runs the bundled example with the Linux greldock and, under Wine, with the
# Windows greldock.exe, each on a scratch copy of example/, and fails unless
# every file each writes, its screen (redirected standard output) and its exit
# status are the same, byte for byte. Then the same for greldock-door on each
# drop-file form in tests/windows/dropfiles/.
#   scripts/compare-windows-results.sh LINUX_BUILD WINDOWS_BUILD
# WINEPREFIX must name a prefix that exists (run-windows-tests.sh makes one).
# The scratch trees lie in WINDOWS_BUILD/compare, so nothing is left elsewhere.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
export WINEDEBUG=-all
scratch=$windows/compare
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
failures=0

# The Windows path of a host path, through Wine's drive Z:, which is "/".
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# A fresh copy of the example tree, the drop files beside it.
fresh_tree() {
    mkdir -p "$1"
    cp -R "$top/example/." "$1/"
    cp -R "$top/tests/windows/dropfiles" "$1/dropfiles"
}

# greldock-door's screen log for the comparison: each line that names the
# tree (the log's head: its time and the drop file's host path) with the tree
# as TREE, '/' between names, and no time. Every other line stays as it is.
comparable_log() {
    local side=$1 tree="$scratch/$name.$1" pattern
    if [ "$side" = linux ]; then pattern=$tree; else pattern=$(windows_path "$tree"); fi
    # Through the environment: awk -v would read the '\' of a Windows path as escapes.
    TREE_PATH=$pattern awk '{
        tree = ENVIRON["TREE_PATH"]
        at = index($0, tree)
        if (at > 0) {
            rest = substr($0, at + length(tree))
            gsub(/\\/, "/", rest)
            sub(/^[0-9T:+-]+ /, "", $0)
            print "TREE" rest
        } else {
            print
        }
    }' "$scratch/$name.$side.log" >"$scratch/$name.$side.log.comparable"
    echo "$scratch/$name.$side.log.comparable"
}

# compare NAME: the trees $scratch/NAME.linux and $scratch/NAME.windows, and
# what each run left in NAME.*.out, NAME.*.err, NAME.*.status and NAME.*.log.
compare() {
    local name=$1 same=yes
    # The node lock's file is the Windows layer's own: Windows cannot lock a
    # directory, so greldock-door locks a file in it.
    find "$scratch/$name.windows" -name .greldock-door.lock -delete
    if ! diff -r "$scratch/$name.linux" "$scratch/$name.windows" >"$scratch/$name.diff"; then
        same=no
    fi
    if ! cmp -s "$scratch/$name.linux.out" "$scratch/$name.windows.out"; then
        echo "  the screens differ" >>"$scratch/$name.diff"
        same=no
    fi
    if ! cmp -s "$scratch/$name.linux.err" "$scratch/$name.windows.err"; then
        echo "  the messages on standard error differ" >>"$scratch/$name.diff"
        same=no
    fi
    if [ -e "$scratch/$name.linux.log" ] &&
        ! diff "$(comparable_log linux)" "$(comparable_log windows)" >>"$scratch/$name.diff"; then
        same=no
    fi
    if ! cmp -s "$scratch/$name.linux.status" "$scratch/$name.windows.status"; then
        echo "  exit status $(cat "$scratch/$name.linux.status") on Linux," \
             "$(cat "$scratch/$name.windows.status") on Windows" >>"$scratch/$name.diff"
        same=no
    fi
    if [ $same = yes ]; then
        echo "same bytes: $name"
    else
        echo "DIFFERENT: $name"
        cat "$scratch/$name.diff"
        failures=$((failures + 1))
    fi
}

# run_both NAME PROGRAM [ARGUMENTS...]: an argument @PATH is a path in the
# tree, given to each build in its host's own terms.
run_both() {
    local name=$1 program=$2
    shift 2
    local side tree arguments argument status
    for side in linux windows; do
        tree="$scratch/$name.$side"
        fresh_tree "$tree"
        arguments=()
        for argument in "$@"; do
            if [[ $argument == @* ]]; then
                local path=$tree/${argument#@}
                # The screen log lies outside the tree, whose files are compared.
                [ "${argument#@}" = screen.log ] && path=$scratch/$name.$side.log
                if [ $side = linux ]; then
                    arguments+=("$path")
                else
                    arguments+=("$(windows_path "$path")")
                fi
            else
                arguments+=("$argument")
            fi
        done
        status=0
        if [ $side = linux ]; then
            (cd "$tree" && GRELDOCK_DRIVE_C="$tree" "$linux/$program" "${arguments[@]}") \
                >"$scratch/$name.$side.out" 2>"$scratch/$name.$side.err" </dev/null || status=$?
        else
            (cd "$tree" && GRELDOCK_DRIVE_C="$(windows_path "$tree")" \
                wine "$windows/$program.exe" "${arguments[@]}") \
                >"$scratch/$name.$side.out" 2>"$scratch/$name.$side.wine-err" </dev/null ||
                status=$?
            # Wine's own notes (a volume without a serial number) are no output of the program.
            grep -v '^wine: ' "$scratch/$name.$side.wine-err" >"$scratch/$name.$side.err" || true
        fi
        echo "$status" >"$scratch/$name.$side.status"
    done
    compare "$name"
}

run_both example greldock
for form in DOOR.SYS DOOR32.SYS TRIBBS.SYS; do
    run_both "door-$form" greldock-door --screen @screen.log "@dropfiles/$form"
done
# The screen log holds greldock-door's messages, which name host paths; the
# drop file is also read from a path given with '/' on Windows.
run_both door-slashes greldock-door dropfiles/DOOR32.SYS
# greldock-check's report names host paths, each in its host's terms; the
# bytes it says each run would write are the same.
run_both check-raw greldock-check --show=raw
run_both check-door-raw greldock-check --dropfile @dropfiles/DOOR.SYS --show=raw

if [ $failures -ne 0 ]; then
    echo "$failures of the comparisons differ" >&2
    exit 1
fi
echo "the Windows programs give the Linux bytes"
