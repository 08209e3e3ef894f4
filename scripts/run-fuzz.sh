#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/) with clang in build-fuzz and runs each
# one, starting from the kept inputs in fuzz/corpus/<harness>/.
#
#   scripts/run-fuzz.sh 600              exploring: 10 minutes per harness, a new random
#                                        seed each time, for a developer before a change lands
#   scripts/run-fuzz.sh 60 notice_run    only the named harnesses
#   scripts/run-fuzz.sh --fixed          what the test command runs: seed 1 and a fixed
#                                        number of runs per harness, from the kept inputs
#                                        alone, so the same commit gives the same answer
#
# An exploring run grows the working corpus in build-fuzz/corpus/<harness>/,
# never the kept inputs in the repository; a fixed run starts from an empty
# working corpus each time. An input that crashes, hangs or breaks a rule a
# harness checks is kept in build-fuzz/artifacts/<harness>/ and makes the
# script exit non-zero; replay it with build-fuzz/fuzz/fuzz_<harness> FILE, and
# keep it in fuzz/corpus/<harness>/ once it is mended.
# Needs clang and its libFuzzer runtime (Debian: clang libclang-rt-14-dev).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
fixed=false
if [ "${1:-}" = --fixed ]; then
    fixed=true
    shift
    seconds=0
else
    [ $# -ge 1 ] || { echo "usage: $0 SECONDS [HARNESS...] | --fixed [HARNESS...]" >&2; exit 2; }
    seconds=$1
    shift
fi
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    harnesses=(field_reader line_copy path_resolver number_output notice_run dry_run)
fi

cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRELDOCK_FUZZ=ON -DGRELDOCK_TESTS=OFF \
    -DGRELDOCK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

# The harnesses make their scratch drive below TMPDIR; memory is much faster.
scratch="$build/tmp"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch=$(mktemp -d /dev/shm/greldock-fuzz.XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$scratch"

# Longest input per harness. Inputs stay short so that each harness runs
# thousands of times a second; the lines past 32,766 bytes that the line copy
# must refuse are replayed whole from fuzz/long_inputs/ instead (below).
max_len() {
    case $1 in
        notice_run) echo 8192 ;;
        dry_run) echo 2048 ;;
        number_output) echo 64 ;;
        path_resolver) echo 512 ;;
        *) echo 4096 ;;
    esac
}

# Runs of a fixed run, a few seconds of each harness on a slow machine.
fixed_runs() {
    case $1 in
        dry_run) echo 3000 ;;
        notice_run) echo 20000 ;;
        path_resolver | number_output) echo 100000 ;;
        *) echo 50000 ;;
    esac
}

failed=0
for harness in "${harnesses[@]}"; do
    corpus="$build/corpus/$harness"
    if $fixed; then
        corpus="$build/fixed-corpus/$harness"
        rm -rf "$corpus"
    fi
    artifacts="$build/artifacts/$harness"
    log="$build/fuzz-$harness.log"
    mkdir -p "$corpus" "$artifacts"
    options=(-timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$harness")"
             -artifact_prefix="$artifacts/" -print_final_stats=1)
    if $fixed; then
        options+=(-seed=1 -runs="$(fixed_runs "$harness")")
    else
        options+=(-max_total_time="$seconds")
    fi
    if [ -f "$top/fuzz/dict/$harness.dict" ]; then
        options+=(-dict="$top/fuzz/dict/$harness.dict")
    fi
    status=0
    TMPDIR="$scratch" "$build/fuzz/fuzz_$harness" "${options[@]}" \
        "$corpus" "$top/fuzz/corpus/$harness" >"$log" 2>&1 || status=$?
    # Inputs too long to fuzz quickly are replayed whole.
    if [ "$status" -eq 0 ] && [ -d "$top/fuzz/long_inputs/$harness" ]; then
        TMPDIR="$scratch" "$build/fuzz/fuzz_$harness" "$top/fuzz/long_inputs/$harness"/* >>"$log" 2>&1 ||
            status=$?
    fi
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1 || true)
    if [ "$status" -eq 0 ]; then
        echo "fuzz $harness: ${done_line:-no run count in $log}"
    else
        echo "fuzz $harness: FAILED (status $status); ${done_line:-stopped early}"
        grep -E 'rule broken|ERROR: |SUMMARY: |Test unit written' "$log" | head -n 20 || true
        echo "  full log: $log"
        failed=1
    fi
done
exit "$failed"
