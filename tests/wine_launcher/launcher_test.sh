#!/usr/bin/env bash
# Checks the Wine test launcher's one retry with a stand-in for wine:
#   launcher_test.sh LAUNCHER
# Only a start that fails at once with nothing of the program's own, or an end
# where the loader aborted after every test passed, runs once more, and never
# more than once; every other failure stands as it is.
set -u
launcher=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fake=$scratch/fake-wine
# Each start of the stand-in takes the next word of FAKE_STARTS.
cat >"$fake" <<'FAKE'
#!/usr/bin/env bash
count=$(($(cat "$FAKE_COUNT" 2>/dev/null || echo 0) + 1))
echo "$count" >"$FAKE_COUNT"
read -ra starts <<<"$FAKE_STARTS"
abort="Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion \`ns != LM_ID_BASE || i == nloaded' failed!"
case ${starts[count - 1]:-pass} in
    lost) echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit 1 ;;
    mute) exit 3 ;;
    speaks) echo "[  FAILED  ] a test"; exit 1 ;;
    warns) echo "0124:err:module:import_dll Library x.dll not found" >&2; echo "no such file" >&2; exit 1 ;;
    slow) sleep 0.3; exit 1 ;;
    pass) echo "[  PASSED  ] 1 test."; exit 0 ;;
    aborts) echo "[  PASSED  ] 1 test."; echo "$abort" >&2; exit 127 ;;
    fails_aborts) printf '[  FAILED  ] a test\n[  PASSED  ] 0 tests.\n'; echo "$abort" >&2; exit 127 ;;
    speaks_aborts) echo "[  PASSED  ] 1 test."; echo "cannot clean up" >&2; echo "$abort" >&2; exit 127 ;;
esac
FAKE
chmod +x "$fake"

failures=0
# starts | status expected | starts expected | retry noted (yes/no) | the limit of a
# failed start in ms: a minute where a failure must count as one, however loaded the
# machine, and 0 where none may
while read -r starts status expected_starts noted limit; do
    starts=${starts//+/ }
    log=$scratch/retries.log
    : >"$log"
    rm -f "$scratch/count"
    output=$(FAKE_STARTS=$starts FAKE_COUNT=$scratch/count GRELDOCK_WINE=$fake \
        GRELDOCK_WINE_START_LIMIT_MS=$limit GRELDOCK_WINE_RETRY_LOG=$log TMPDIR=$scratch \
        "$launcher" program.exe --a 2>&1)
    got=$?
    got_starts=$(cat "$scratch/count")
    got_noted=no
    [ -s "$log" ] && got_noted=yes
    if [ "$got" != "$status" ] || [ "$got_starts" != "$expected_starts" ] ||
        [ "$got_noted" != "$noted" ]; then
        echo "FAILED for \"$starts\": status $got (wanted $status), $got_starts starts" \
            "(wanted $expected_starts), retry noted: $got_noted (wanted $noted)"
        echo "$output"
        failures=$((failures + 1))
    fi
    if [ "$noted" = yes ] && ! grep -q "^program.exe --a: .*; it runs once more" "$log"; then
        echo "FAILED for \"$starts\": the note does not name the program: $(cat "$log")"
        failures=$((failures + 1))
    fi
done <<'TABLE'
pass 0 1 no 60000
lost+pass 0 2 yes 60000
mute+pass 0 2 yes 60000
lost+lost 1 2 yes 60000
mute+speaks 1 2 yes 60000
speaks+pass 1 1 no 60000
warns+pass 1 1 no 60000
slow+pass 1 1 no 0
aborts+pass 0 2 yes 60000
aborts+aborts 127 2 yes 60000
fails_aborts+pass 127 1 no 60000
speaks_aborts+pass 127 1 no 60000
TABLE

# The program's own output comes through, stdout on stdout.
out=$(FAKE_STARTS="lost pass" FAKE_COUNT=$scratch/count2 GRELDOCK_WINE=$fake TMPDIR=$scratch \
    GRELDOCK_WINE_START_LIMIT_MS=60000 GRELDOCK_WINE_RETRY_LOG=$scratch/retries2.log \
    "$launcher" program.exe 2>/dev/null)
if [ "$out" != "[  PASSED  ] 1 test." ]; then
    echo "FAILED: the second start's output is \"$out\""
    failures=$((failures + 1))
fi
# The launcher leaves nothing behind in TMPDIR.
if [ -n "$(find "$scratch" -name 'wine-launcher.*')" ]; then
    echo "FAILED: the launcher left its scratch directory behind"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every case passed"
exit $((failures > 0))
