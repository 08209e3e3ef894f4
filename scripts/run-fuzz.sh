#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/) with clang in build-fuzz and runs each
# one for a bounded time, starting from the seeds in fuzz/corpus/<harness>/.
#
#   scripts/run-fuzz.sh                 12 s per harness, about a minute in all (CI)
#   scripts/run-fuzz.sh 600             10 minutes per harness, for a longer local run
#   scripts/run-fuzz.sh 60 notice_run   only the named harnesses
#
# What a run finds grows the working corpus in build-fuzz/corpus/<harness>/,
# never the seeds in the repository. An input that crashes, hangs or breaks a
# rule a harness checks is kept in build-fuzz/artifacts/<harness>/ and makes the
# script exit non-zero; replay it with build-fuzz/fuzz/fuzz_<harness> FILE.
# Needs clang and its libFuzzer runtime (Debian: clang libclang-rt-14-dev).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds=${1:-12}
shift || true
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
# must refuse are replayed from generated inputs instead (below).
max_len() {
    case $1 in
        notice_run) echo 8192 ;;
        dry_run) echo 2048 ;;
        number_output) echo 64 ;;
        path_resolver) echo 512 ;;
        *) echo 4096 ;;
    esac
}

# Inputs too big to keep as seeds or to fuzz quickly: a line of the longest
# length, one byte more, and a longest line whose CR LF straddles two blocks
# after NUL bytes that do not count.
long_lines() {
    local dir=$1
    mkdir -p "$dir"
    { head -c 32766 /dev/zero | tr '\0' 'A'; printf '\r\nB'; } >"$dir/longest-line"
    head -c 32767 /dev/zero | tr '\0' 'A' >"$dir/too-long-line"
    { head -c 32766 /dev/zero | tr '\0' 'A'; head -c 1023 /dev/zero; printf '\r\n\n\r'; } \
        >"$dir/longest-line-with-nul"
}

failed=0
for harness in "${harnesses[@]}"; do
    corpus="$build/corpus/$harness"
    artifacts="$build/artifacts/$harness"
    log="$build/fuzz-$harness.log"
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
             -max_len="$(max_len "$harness")" -artifact_prefix="$artifacts/"
             -print_final_stats=1)
    if [ -f "$top/fuzz/dict/$harness.dict" ]; then
        options+=(-dict="$top/fuzz/dict/$harness.dict")
    fi
    status=0
    TMPDIR="$scratch" "$build/fuzz/fuzz_$harness" "${options[@]}" \
        "$corpus" "$top/fuzz/corpus/$harness" >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && [ "$harness" = line_copy ]; then
        long_lines "$build/long-lines"
        TMPDIR="$scratch" "$build/fuzz/fuzz_$harness" "$build/long-lines"/* >>"$log" 2>&1 ||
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
