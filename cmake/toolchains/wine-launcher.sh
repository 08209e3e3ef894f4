#!/usr/bin/env bash
# Starts one Windows program under Wine for ctest and for the build's listing
# of each test program's tests:
#   wine-launcher.sh PROGRAM [ARGUMENT...]
# The program's standard output and error come out after it ends, its status
# is the program's, and Wine's own error messages come with them, so that a
# failed test shows what Wine said about it.
# Now and then Wine fails a program on a loaded machine without the program
# being at fault, in one of two ways, and exactly those run once more:
# - it cannot start it: the loader ends within a tenth of a second, before
#   the program has written a byte (seen: "failed to map the shared user
#   data", the address Wine's loader needs already taken in the new process);
# - it cannot end it: a test program that said all its tests passed ends
#   with a failed status, the C library's loader having aborted on its way
#   out ("Inconsistency detected by ld.so: dl-fini.c").
# A retry is said on standard error and in the file GRELDOCK_WINE_RETRY_LOG
# names, if any, so that it is never silent. Any other failure, and a second
# failure of the same program, fails.
set -u
wine=${GRELDOCK_WINE:-wine}
# Errors only, from every channel; "-all" first also keeps the wine wrapper
# from printing its hint about a 32-bit Wine on every start.
export WINEDEBUG=${GRELDOCK_WINEDEBUG:--all,err+all}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wine-launcher.XXXXXX") || exit 125
child=
# ctest ends a test that runs over its time with a signal: Wine's program ends
# with the launcher, and what it wrote so far is shown.
on_signal() {
    [ -n "$child" ] && kill -TERM "$child" 2>/dev/null
    cat "$scratch"/out "$scratch"/err 2>/dev/null
    rm -rf "$scratch"
    exit 143
}
trap on_signal TERM INT HUP

# The lines Wine writes itself: its debug channels ("0124:err:module:..."),
# its loader and its server connection ("wine: ...", "wine client error:...").
wine_line='^([0-9a-f]+:)?(err|fixme|warn|trace):|^wine( client error)?:'

# The C library's loader aborting at the end of a process.
exit_abort='^Inconsistency detected by ld\.so: dl-fini\.c'

run_once() {
    local started=$EPOCHREALTIME
    "$wine" "$@" >"$scratch"/out 2>"$scratch"/err </dev/null &
    child=$!
    wait "$child"
    status=$?
    child=
    local ended=$EPOCHREALTIME
    # Microseconds: the locale may write the fraction after a comma.
    elapsed_ms=$(((${ended//[.,]/} - ${started//[.,]/}) / 1000))
}

# A start Wine itself failed: a failure within a tenth of a second with no
# byte of the program's own on either stream. GRELDOCK_WINE_START_LIMIT_MS
# sets another limit, for the launcher's own test, which must not hang on
# how fast a loaded machine starts its stand-in.
failed_to_start() {
    [ "$status" -ne 0 ] && [ "$elapsed_ms" -lt "${GRELDOCK_WINE_START_LIMIT_MS:-100}" ] &&
        [ ! -s "$scratch"/out ] &&
        ! grep -Evq "$wine_line" "$scratch"/err
}

# An end Wine itself failed: every test passed, by the program's own last
# words, and nothing else was said but the loader's abort and Wine's lines.
failed_to_end() {
    [ "$status" -ne 0 ] && grep -q '^\[  PASSED  \] ' "$scratch"/out &&
        ! grep -q '^\[  FAILED  \]' "$scratch"/out && grep -Eq "$exit_abort" "$scratch"/err &&
        ! grep -Ev "$exit_abort" "$scratch"/err | grep -Evq "$wine_line|^$"
}

# What Wine did, for the note of a retry; nothing when the run stands.
wine_failure() {
    if failed_to_start; then
        echo "Wine ended it in ${elapsed_ms} ms with status $status and no output of its own"
    elif failed_to_end; then
        echo "every test passed, but the loader aborted at its end, with status $status"
    fi
}

# The whole run is one function, read before it starts, so that a change to
# this file while tests run cannot reach a launcher already running.
main() {
    run_once "$@"
    local failure
    failure=$(wine_failure)
    if [ -n "$failure" ]; then
        note="$(basename "$1") ${*:2}: $failure; it runs once more"
        echo "wine-launcher: $note" >&2
        sed 's/^/wine-launcher: Wine said: /' "$scratch"/err >&2
        # One write, so that programs retried at once do not mix their lines.
        if [ -n "${GRELDOCK_WINE_RETRY_LOG:-}" ]; then
            entry="$note"$'\n'$(sed 's/^/    Wine said: /' "$scratch"/err)
            printf '%s\n' "$entry" >>"$GRELDOCK_WINE_RETRY_LOG"
        fi
        run_once "$@"
    fi
    cat "$scratch"/out
    cat "$scratch"/err >&2
    rm -rf "$scratch"
    return "$status"
}

main "$@"
exit
