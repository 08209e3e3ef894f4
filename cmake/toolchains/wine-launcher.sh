#!/usr/bin/env bash
# Starts one Windows program under Wine for ctest and for the build's listing
# of each test program's tests:
#   wine-launcher.sh PROGRAM [ARGUMENT...]
# The program's standard output and error come out after it ends, its status
# is the program's, and Wine's own error messages come with them, so that a
# failed test shows what Wine said about it.
# Now and then Wine fails to start a program at all on a loaded machine: the
# loader ends within a few hundredths of a second, before the program has
# written a byte (seen: "failed to map the shared user data", when the
# address Wine's loader needs for it is already taken in the new process). Exactly that is run once more, and said on standard error
# and in the file GRELDOCK_WINE_RETRY_LOG names, if any, so that a retry is
# never silent. A program that wrote anything of its own, that ran for a
# tenth of a second or more, or that fails the same way twice, fails.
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
# byte of the program's own on either stream.
failed_to_start() {
    [ "$status" -ne 0 ] && [ "$elapsed_ms" -lt 100 ] && [ ! -s "$scratch"/out ] &&
        ! grep -Evq "$wine_line" "$scratch"/err
}

# The whole run is one function, read before it starts, so that a change to
# this file while tests run cannot reach a launcher already running.
main() {
    run_once "$@"
    if failed_to_start; then
        note="$(basename "$1") ${*:2}: Wine ended it in ${elapsed_ms} ms with status $status and no output of its own; it runs once more"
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
