#!/usr/bin/env bash
# Whole-run benchmark: times complete notice runs of greldock against the I/O
# limit (greldock_reference: the same files, the same 512-byte blocks, no
# parsing), interleaved over many runs, and prints the ratio of the medians and
# greldock's peak resident memory.
#   (a) an unvalidated caller with a 2 KB template
#   (b) the same with a 16 MiB template of 80-byte lines
#   (c) the same as (a) on a tree spelled in lower case, as a sysop writes it by
#       hand on Linux (tribbs/greldock.cfg, bbs/welcome.txt, bbs/display/),
#       against the limit that also finds each name as the name rules do
#       (greldock_reference --by-name)
#   (d) greldock-door against its own limit on the tree of (a) (greldock_reference
#       --door: the BBS's drop file read, bbsPath locked and listed once, the new
#       TRIBBS.SYS written and renamed into place, then the run's own calls)
#   a scale row: a new caller's run with 0, 1,000, 10,000 and 100,000 other
#       display files, against the run with none, on an upper-case and a
#       lower-case tree
# The programs timed are copies, as a package installs them: a file fresh from
# the linker starts dearer for a while, which would be noise, not the program.
# Environment: RUNS_SMALL (default 501) and RUNS_LARGE (default 31) set the
# number of timed runs, RUNS_DOOR (501) and RUNS_SCALE (301) those of (d) and
# of the scale row; BUILD_DIR (default build-bench) the build directory.
#
# Under an emulator it is a smoke test only: TOOLCHAIN, a toolchain file of
# cmake/toolchains/, cross-builds (in build-bench-<toolchain name> unless
# BUILD_DIR says otherwise), and so does a BUILD_DIR that is a cross build
# already. Every program of the target then runs under the build's emulator
# (CMAKE_CROSSCOMPILING_EMULATOR), a few times each (RUNS_SMALL and RUNS_DOOR
# 5, RUNS_LARGE 3 by default): the runs must succeed and copy the template,
# but the emulator's times and memory say nothing about the target, so no
# target is judged. The micro benchmarks (build-bench/greldock_bench) need
# Google Benchmark, which Debian ships for the build machine only: they are
# native only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
toolchain=${TOOLCHAIN:-}
configure=(-DCMAKE_BUILD_TYPE=Release -DGRELDOCK_BENCHMARKS=ON)
build=$top/build-bench
if [ -n "$toolchain" ]; then
    toolchain=$(cd "$(dirname "$toolchain")" && pwd)/$(basename "$toolchain")
    configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    build=$top/build-bench-$(basename "$toolchain" .cmake)
fi
build=${BUILD_DIR:-$build}
# A new tree leaves the tests out; a tree that has them (the test command's
# cross trees) keeps them.
[ -f "$build/CMakeCache.txt" ] || configure+=(-DGRELDOCK_TESTS=OFF)

# The build's output is shown only when it fails.
build_log=$(mktemp "${TMPDIR:-/tmp}/greldock-bench-build-XXXXXX")
if ! { cmake -S "$top" -B "$build" "${configure[@]}" &&
    cmake --build "$build" --target greldock greldock-door greldock_reference greldock_measure \
        -j "$(nproc)"; } >"$build_log" 2>&1; then
    cat "$build_log" >&2
    rm -f "$build_log"
    exit 1
fi
rm -f "$build_log"

# The words that start one of the build's programs here: none natively, the
# emulator in a cross build. greldock_measure, itself run so, starts the
# programs it times so too.
run=()
emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -z "$emulator" ] || IFS=';' read -r -a run <<<"$emulator"
# Each program is timed from several copies in turn (greldock_measure
# --copies): where the kernel keeps a copy's file in memory moves what a
# start costs by a few hundredths, the same for every run of that copy. Under
# the emulator the program started is the emulator itself, so one copy.
judged=1 warmup=5 copies=5 runs_small_default=501 runs_large_default=31 runs_door_default=501
runs_scale_default=301
if [ ${#run[@]} -gt 0 ]; then
    judged=0 warmup=1 copies=1 runs_small_default=5 runs_large_default=3 runs_door_default=5
    runs_scale_default=3
fi
runs_small=${RUNS_SMALL:-$runs_small_default}
runs_large=${RUNS_LARGE:-$runs_large_default}
runs_door=${RUNS_DOOR:-$runs_door_default}
runs_scale=${RUNS_SCALE:-$runs_scale_default}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/greldock-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The programs as a package installs them: copies, not the linker's own files.
programs=$scratch/bin
mkdir -p "$programs"
for program in greldock greldock-door greldock_reference greldock_measure; do
    cp "$build/$program" "$programs/$program"
    # The measuring program itself is never timed, so it needs no copies.
    [ "$program" = greldock_measure ] && continue
    for ((copy = 1; copy < copies; ++copy)); do
        cp "$build/$program" "$programs/$program.$copy"
    done
done

# Lines of 80 bytes (78 characters and CR LF) up to exactly the given size.
template_of_size() {
    awk -v size="$1" 'BEGIN {
        line = ""; for (i = 0; i < 78; ++i) line = line sprintf("%c", 65 + i % 26)
        full = int(size / 80); rest = size % 80
        for (n = 0; n < full; ++n) printf "%s\r\n", line
        if (rest >= 2) printf "%s\r\n", substr(line, 1, rest - 2)
    }'
}

# A drive tree as a DOS BBS has it: the example set-up, in DOS spelling, or in
# the lower case of the bundled example when the third argument is "lower".
make_tree() {
    local tree=$1 size=$2 spelling=${3:-upper}
    local tribbs=TRIBBS bbs=BBS display=DISPLAY cfg=GRELDOCK.CFG drop=TRIBBS.SYS
    local template=WELCOME.TXT
    if [ "$spelling" = lower ]; then
        tribbs=tribbs bbs=bbs display=display cfg=greldock.cfg drop=tribbs.sys
        template=welcome.txt
    fi
    mkdir -p "$tree/$tribbs" "$tree/$bbs/$display"
    cp "$top/example/tribbs/greldock.cfg" "$tree/$tribbs/$cfg"
    cp "$top/example/bbs/tribbs.sys" "$tree/$bbs/$drop"
    template_of_size "$size" >"$tree/$bbs/$template"
    # Where the run's files lie in this tree, for check_run and measure.
    printf '%s\n' "$tree/$tribbs/$cfg" "$tree/$bbs/$drop" "$tree/$bbs/$template" \
        "$tree/$bbs/$display" >"$tree.paths"
}

# Reads the host paths of make_tree into cfg_path, drop_path, template_path
# and display_dir.
read_paths() {
    { read -r cfg_path; read -r drop_path; read -r template_path; read -r display_dir; } <"$1.paths"
}

# One untimed run that must succeed and copy the template exactly.
check_run() {
    local tree=$1 cfg_path drop_path template_path display_dir
    read_paths "$tree"
    (cd "$tree" && GRELDOCK_DRIVE_C="$tree" "${run[@]}" "$programs/greldock" >/dev/null)
    if ! cmp -s "$template_path" "$display_dir/57.BBS"; then
        echo "greldock did not copy the template in $tree" >&2
        exit 1
    fi
    if [ ! -s "$display_dir/1.BBS" ]; then
        echo "greldock wrote no notice in $tree" >&2
        exit 1
    fi
}

# Prints: greldock median ns, reference median ns, greldock peak KiB, reference peak
# KiB, then the two CPU medians.
measure() {
    local tree=$1 runs=$2 notice_bytes cfg_path drop_path template_path display_dir
    read_paths "$tree"
    notice_bytes=$(wc -c <"$display_dir/1.BBS")
    (cd "$tree" && GRELDOCK_DRIVE_C="$tree" "${run[@]}" "$programs/greldock_measure" "$runs" \
        "$warmup" --copies "$copies" "${run[@]}" "$programs/greldock" -- \
        "${run[@]}" "$programs/greldock_reference" "$cfg_path" "$drop_path" \
        "$display_dir/1.BBS" "$notice_bytes" "$template_path" \
        "$display_dir/57.BBS")
}

# The third argument names what greldock is timed against (the reference by
# default).
report() {
    local label=$1 runs=$2 against=${3:-reference}
    read -r greldock_ns reference_ns greldock_kib reference_kib greldock_cpu reference_cpu
    awk -v label="$label" -v runs="$runs" -v g="$greldock_ns" -v r="$reference_ns" \
        -v gk="$greldock_kib" -v rk="$reference_kib" -v gc="$greldock_cpu" \
        -v rc="$reference_cpu" -v judged="$judged" -v against="$against" 'BEGIN {
        ratio = g / r
        printf "%s (median of %d runs)\n", label, runs
        printf "    greldock %.3f ms, %s %.3f ms: ratio %.2f (target <= 1.10) %s\n",
            g / 1e6, against, r / 1e6, ratio,
            !judged ? "not judged" : ratio <= 1.1 ? "met" : "MISSED"
        printf "    in CPU time: greldock %.3f ms, %s %.3f ms: ratio %.2f\n",
            gc / 1e6, against, rc / 1e6, gc / rc
        printf "    greldock peak resident memory %d KiB (target <= 1024 KiB) %s; %s %d KiB\n",
            gk, !judged ? "not judged" : gk <= 1024 ? "met" : "MISSED", against, rk
    }'
}

# On a tree whose names are not spelled as the DOS names are, no run that keeps
# to the name rules can ask the host less than the limit that also looks each
# file up by name as the rules have it (greldock_reference --by-name), so (c)
# is judged against that limit. by_name_paths sets the caller's `relative` to
# the paths it is given, relative to the tree, which is the drive's root.
by_name_paths() {
    local tree=$1 cfg_path drop_path template_path display_dir notice_bytes
    read_paths "$tree"
    notice_bytes=$(wc -c <"$display_dir/1.BBS")
    relative=("${cfg_path#"$tree"/}" "${drop_path#"$tree"/}" "${display_dir#"$tree"/}/1.BBS"
        "$notice_bytes" "${template_path#"$tree"/}" "${display_dir#"$tree"/}/57.BBS")
}
by_name_measure() {
    local tree=$1 runs=$2 relative
    by_name_paths "$tree"
    (cd "$tree" && GRELDOCK_DRIVE_C="$tree" "${run[@]}" "$programs/greldock_measure" \
        "$runs" "$warmup" --copies "$copies" "${run[@]}" "$programs/greldock" -- \
        "${run[@]}" "$programs/greldock_reference" --by-name "${relative[@]}")
}

# Beside it, for reference: what those look-ups cost by themselves (that limit
# against the plain one), and greldock against the plain limit.
name_rules_cost() {
    local tree=$1 runs=$2 relative rules plain
    by_name_paths "$tree"
    rules=$(cd "$tree" && "${run[@]}" "$programs/greldock_measure" "$runs" "$warmup" --copies "$copies" \
        "${run[@]}" "$programs/greldock_reference" --by-name "${relative[@]}" -- \
        "${run[@]}" "$programs/greldock_reference" "${relative[@]}")
    plain=$(measure "$tree" "$runs")
    echo "$rules $plain" | awk '{
        printf "    the name rules alone: the limit with their look-ups is %.2f times the plain one (CPU %.2f)\n",
            $1 / $2, $5 / $6
        printf "    greldock against the plain reference: ratio %.2f (CPU %.2f)\n", $7 / $8, $11 / $12
    }'
}

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
echo "greldock whole-run benchmark: $(nproc) cores${cpu:+, $cpu}"
if [ "$judged" = 0 ]; then
    echo "A SMOKE TEST ONLY: the programs run under ${run[*]}; the emulator's times and" \
        "memory say nothing about the target, so no target is judged"
fi
make_tree "$scratch/small" 2048
make_tree "$scratch/large" $((16 * 1024 * 1024))
make_tree "$scratch/lower" 2048 lower
check_run "$scratch/small"
check_run "$scratch/large"
check_run "$scratch/lower"
measure "$scratch/small" "$runs_small" | report "(a) unvalidated caller, 2 KB template" "$runs_small"
measure "$scratch/large" "$runs_large" | report "(b) unvalidated caller, 16 MiB template of 80-byte lines" "$runs_large"
by_name_measure "$scratch/lower" "$runs_small" |
    report "(c) unvalidated caller, 2 KB template, lower-case names" "$runs_small" \
        "limit with look-ups"
name_rules_cost "$scratch/lower" "$runs_small"

# (d) greldock-door against its limit on the small tree, in CPU time: the same
# run, fed from a copy of its drop file that greldock-door converts and puts in
# place under the node lock first, against greldock_reference --door, which
# does the node's part with the fewest calls and then the run's. The notice
# must be the one greldock writes.
mkdir -p "$scratch/small/NODE1"
cp "$top/example/bbs/tribbs.sys" "$scratch/small/NODE1/tribbs.sys"
(cd "$scratch/small" && GRELDOCK_DRIVE_C="$scratch/small" "${run[@]}" "$programs/greldock" >/dev/null)
cp "$scratch/small/BBS/DISPLAY/1.BBS" "$scratch/greldock-notice"
(cd "$scratch/small" && GRELDOCK_DRIVE_C="$scratch/small" "${run[@]}" "$programs/greldock-door" \
    NODE1/tribbs.sys 2>/dev/null) || { echo "greldock-door did not run in $scratch/small" >&2; exit 1; }
cmp -s "$scratch/greldock-notice" "$scratch/small/BBS/DISPLAY/1.BBS" ||
    { echo "greldock-door's run wrote another notice than greldock's" >&2; exit 1; }
door_measure() {
    local tree=$1 cfg_path drop_path template_path display_dir notice_bytes
    read_paths "$tree"
    notice_bytes=$(wc -c <"$display_dir/1.BBS")
    (cd "$tree" && GRELDOCK_DRIVE_C="$tree" "${run[@]}" "$programs/greldock_measure" \
        "$runs_door" "$warmup" --copies "$copies" "${run[@]}" "$programs/greldock-door" NODE1/tribbs.sys -- \
        "${run[@]}" "$programs/greldock_reference" --door NODE1/tribbs.sys "$cfg_path" \
        "$drop_path" "$display_dir/1.BBS" "$notice_bytes" "$template_path" \
        "$display_dir/57.BBS")
}
door_measure "$scratch/small" |
    while read -r door_ns floor_ns door_kib _ door_cpu floor_cpu; do
        awk -v runs="$runs_door" -v d="$door_ns" -v f="$floor_ns" -v dc="$door_cpu" \
            -v fc="$floor_cpu" -v dk="$door_kib" -v judged="$judged" 'BEGIN {
            ratio = d / f
            printf "(d) greldock-door against its limit, 2 KB template (median of %d runs)\n", runs
            printf "    greldock-door %.3f ms, limit %.3f ms: ratio %.2f (target <= 1.10) %s\n",
                d / 1e6, f / 1e6, ratio, !judged ? "not judged" : ratio <= 1.1 ? "met" : "MISSED"
            printf "    in CPU time: greldock-door %.3f ms, limit %.3f ms: ratio %.2f\n",
                dc / 1e6, fc / 1e6, dc / fc
            printf "    greldock-door peak resident memory %d KiB (target <= 1024 KiB) %s\n",
                dk, !judged ? "not judged" : dk <= 1024 ? "met" : "MISSED"
        }'
    done

# The scale row: a display directory with many users' files in it, and none
# yet for the caller, whose display file is removed before every run. Each
# size is timed against the tree with none, interleaved.
display_files() {
    local directory=$1 count=$2 extension=$3
    [ "$count" -gt 0 ] || return 0
    (cd "$directory" && seq 100 $((count + 99)) | sed "s/\$/.$extension/" | xargs touch)
}
scale_row() {
    local spelling=$1 extension=BBS count
    local base="$scratch/scale-$spelling-0"
    [ "$spelling" = lower ] && extension=bbs
    for count in 0 1000 10000 100000; do
        make_tree "$scratch/scale-$spelling-$count" 2048 "$spelling"
        local cfg_path drop_path template_path display_dir
        read_paths "$scratch/scale-$spelling-$count"
        display_files "$display_dir" "$count" "$extension"
        check_run "$scratch/scale-$spelling-$count"
    done
    printf "    %s case:" "$spelling"
    for count in 1000 10000 100000; do
        local tree="$scratch/scale-$spelling-$count" cfg_path drop_path template_path display_dir
        read_paths "$tree"
        local new_display="$display_dir/57.BBS"
        read_paths "$base"
        local base_display="$display_dir/57.BBS"
        (cd "$scratch" && "${run[@]}" "$programs/greldock_measure" "$runs_scale" "$warmup" --copies "$copies" \
            --remove "$new_display" GRELDOCK_DRIVE_C="$tree" "${run[@]}" "$programs/greldock" -- \
            --remove "$base_display" GRELDOCK_DRIVE_C="$base" "${run[@]}" "$programs/greldock") |
            awk -v count="$count" -v judged="$judged" '{
                ratio = $1 / $2
                printf " %d files %.2f (CPU %.2f, %d KiB)%s", count, ratio, $5 / $6, $3,
                    !judged ? "" : ratio <= 1.1 && $3 <= 1024 ? "" : " MISSED"
            }'
    done
    echo
}
echo "scale: a new caller's run with N other display files against none (median of $runs_scale runs; target <= 1.10)"
scale_row upper
scale_row lower
