#!/usr/bin/env bash
# The built greldock-door called as boards call doors: Magicka's pty door (a
# bare program path, the node script, given the node and socket numbers as its
# only arguments, in an empty environment), Magicka's shell door (a command line
# to which the two numbers are appended), and Synchronet's native door
# (greldock-node %# %f), with a hang-up sent to the process alone while it
# waits for another node's lock; and the node script's own failures.
#
#   board_calls.sh GRELDOCK_DOOR NODE_SCRIPT EXAMPLE_TREE [EMULATOR...]
# A cross build names its emulator last: the board then runs a small program
# that execs the door under it, as binfmt would on a host that has it.
set -euo pipefail
door=$(realpath "$1")
node_script=$(realpath "$2")
example=$(realpath "$3")
shift 3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/greldock-boards-XXXXXX")
cleanup() {
    rm -rf "$scratch"
}
trap cleanup EXIT
# What the kernel names the door's process: the emulator's name, cut as
# the kernel cuts it, under a cross build.
door_process=greldock-door
if [ $# -gt 0 ]; then
    door_process=$(basename "$1" | cut -c1-15)
    printf '#!/bin/sh\nexec %s %s "$@"\n' "$*" "'$door'" >"$scratch/greldock-door"
    chmod +x "$scratch/greldock-door"
    door=$scratch/greldock-door
fi
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() { # LABEL EXPECTED ACTUAL
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

board=$scratch/board
logs=$scratch/logs
conf=$scratch/node.conf

# crlf LINE...: the lines, each ending in CR LF.
crlf() { printf '%s\r\n' "$@"; }

# door_sys USER NAME LEVEL NODE PHONE BIRTHDATE: a 52-line DOOR.SYS.
door_sys() {
    local lines=()
    for ((i = 1; i <= 52; i++)); do lines+=("0"); done
    lines[0]="COM1:" lines[1]="38400" lines[3]="$4" lines[4]="38400"
    lines[9]="$2" lines[10]="Springfield, IL" lines[11]="$5" lines[12]="$5"
    lines[13]="secret" lines[14]="$3" lines[18]="60" lines[19]="GR" lines[21]="N"
    lines[25]="$1" lines[31]="$6" lines[34]="Sysop Sam" lines[35]="${2%% *}" lines[37]="Y"
    crlf "${lines[@]}"
}

fresh_board() {
    rm -rf "$board" "$logs"
    mkdir -p "$board" "$logs"
    cp -R "$example/." "$board/"
    cat >"$conf" <<CONF
BOARD=$board
DROPFILE=$board/node{node}/door.sys
SCREEN=$logs/node{node}.log
HISTORY=$logs/notices.log
WAIT=8
DOOR=$door
CONF
}

# What a notice for the user names shows, at the start of its line.
notice_names() {
    grep -a "User name:" "$board/bbs/display/1.BBS" | tr -d '\r'
}

# run_quiet OUT COMMAND...: runs it with stdin /dev/null, keeps stdout and
# stderr in OUT.stdout and OUT.stderr, and echoes the status.
run_quiet() {
    local out=$1 status=0
    shift
    "$@" </dev/null >"$out.stdout" 2>"$out.stderr" || status=$?
    echo "$status"
}

# --- Magicka, pty door: the bare program path with the node and the socket
# number, nothing else: no working directory, no variable of ours.
fresh_board
mkdir -p "$board/node2"
door_sys 57 "Mark Newcomer" 10 2 00-0000-0000 01-01-1971 >"$board/node2/door.sys"
status=$(cd / && run_quiet "$scratch/pty" env -i PATH=/usr/bin:/bin GRELDOCK_NODE_CONF="$conf" \
    "$node_script" 2 17)
expect_eq "magicka pty status" 0 "$status"
expect_eq "magicka pty stdout and stderr" "" "$(cat "$scratch/pty.stdout" "$scratch/pty.stderr")"
grep -aq "Mark Newcomer" "$board/bbs/display/1.BBS" || fail "magicka pty: no notice for user 57"
cmp -s "$board/bbs/welcome.txt" "$board/bbs/display/57.BBS" || fail "magicka pty: no display file 57.BBS"
head -n 1 "$logs/node2.log" | grep -Eq "^[0-9T:+-]+ $board/node2/door.sys, user 57"$'\r'"$" ||
    fail "magicka pty: the screen log starts otherwise: $(head -n 1 "$logs/node2.log" | od -c | head -2)"
head -n 1 "$logs/notices.log" | grep -Eq "^[0-9T:+-]+ node 2, user 57"$'\r'"$" ||
    fail "magicka pty: the history starts otherwise"

# --- Magicka, shell door: the sysop's command line, to which the board
# appends the node and socket numbers.
mkdir -p "$board/node3"
door_sys 58 "Nina Second" 10 3 00-0000-0000 01-01-1971 >"$board/node3/door.sys"
command="cd '$board' && GRELDOCK_DRIVE_C='$board' '$door' --screen '$logs/node{node}.log'"
command+=" --history '$logs/notices.log' '$board/node{node}/door.sys'"
status=$(run_quiet "$scratch/shell" sh -c "$command 3 18")
expect_eq "magicka shell status" 0 "$status"
expect_eq "magicka shell stdout and stderr" "" "$(cat "$scratch/shell.stdout" "$scratch/shell.stderr")"
grep -aq "Nina Second" "$board/bbs/display/1.BBS" || fail "magicka shell: no notice for user 58"
[ -f "$board/bbs/display/58.BBS" ] || fail "magicka shell: no display file 58.BBS"
# The history holds both callers, though the notice file holds the last only.
expect_eq "history headers" "2 3" \
    "$(grep -a -Eo ' node [0-9]+, user 5[78]'$'\r''$' "$logs/notices.log" | awk '{ printf "%s%s", sep, $2; sep=" " }' | tr -d ',')"
expect_eq "history notices" 2 "$(grep -ac 'This user was not validated' "$logs/notices.log")"

# A command line the board made wrong: the reason goes to the log, not to the caller.
status=$(run_quiet "$scratch/wrong" sh -c "$command 3 eighteen")
expect_eq "wrong command status" 2 "$status"
expect_eq "wrong command stderr" "" "$(cat "$scratch/wrong.stderr")"
grep -aq "greldock-door: after the node number comes only the socket number, not \"eighteen\""$'\r'"$" \
    "$logs/node3.log" || fail "wrong command: no reason in the node's log"

# --- Synchronet, native door: greldock-node %# %f. A caller hangs up while
# the node waits for another node's lock: Synchronet signals the process
# alone, which is greldock-door itself, and it ends with nothing written.
fresh_board
mkdir -p "$board/node4"
door_sys 59 "Olga Third" 10 4 555-0100 03/15/80 >"$board/node4/DOOR.SYS"
before=$(cd "$board" && find . -type f -exec cksum {} + | sort)
# This shell is the other node: it holds the lock on bbsPath, on a descriptor
# the door does not inherit.
exec 9<"$board/bbs"
flock -x 9
GRELDOCK_NODE_CONF="$conf" setsid "$node_script" 4 "$board/node4/DOOR.SYS" </dev/null \
    >"$scratch/sync.stdout" 2>"$scratch/sync.stderr" 9<&- &
node_pid=$!
name=
for ((i = 0; i < 100; i++)); do
    name=$(cat "/proc/$node_pid/comm" 2>/dev/null || true)
    [ "$name" != "$door_process" ] || break
    sleep 0.05
done
expect_eq "the process the board started is" "$door_process" "$name"
sleep 0.2
kill -HUP "$node_pid" || fail "no process $node_pid to hang up"
status=0
{ wait "$node_pid"; } 2>/dev/null || status=$?
expect_eq "synchronet hang-up status (128 + SIGHUP)" 129 "$status"
flock -u 9
exec 9<&-
sleep 0.2
after=$(cd "$board" && find . -type f -exec cksum {} + | sort)
expect_eq "synchronet hang-up: the tree" "$before" "$after"

# The same call without a hang-up.
status=$(run_quiet "$scratch/sync2" env GRELDOCK_NODE_CONF="$conf" "$node_script" 4 "$board/node4/DOOR.SYS")
expect_eq "synchronet status" 0 "$status"
grep -aq "Olga Third" "$board/bbs/display/1.BBS" || fail "synchronet: no notice for user 59"

# --- The node script's own failures: status 2, never the door's 3, in the
# node's log with CR LF when there is one.
sed -i "s|^BOARD=.*|BOARD=$scratch/no-such-board|" "$conf"
status=$(run_quiet "$scratch/nocd" env GRELDOCK_NODE_CONF="$conf" "$node_script" 5 17)
expect_eq "missing board status" 2 "$status"
tail -n 1 "$logs/node5.log" | grep -aq "^greldock-node: cannot change to the board's directory $scratch/no-such-board (BOARD in $conf)"$'\r'"$" ||
    fail "missing board: no CR LF line in the node's log"
expect_eq "missing board stderr" "" "$(cat "$scratch/nocd.stderr")"
status=$(run_quiet "$scratch/badnode" env GRELDOCK_NODE_CONF="$conf" "$node_script" x 17)
expect_eq "bad node status" 2 "$status"
grep -q 'the node number must be a whole number, not "x"' "$scratch/badnode.stderr" ||
    fail "bad node: no reason on standard error"
status=$(run_quiet "$scratch/noconf" env GRELDOCK_NODE_CONF="$scratch/none.conf" "$node_script" 1 17)
expect_eq "missing settings status" 2 "$status"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "every board call passed"
