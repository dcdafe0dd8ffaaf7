#!/usr/bin/env bash
# The clipboard under a real X server: text a program of ours copies is read
# by another program (xclip) while ours runs, with the desktop's line ends
# and as UTF-8; and text another program put there is read by ours.
. "$(dirname "$0")/lib.sh"

probe="$1/clipboard_probe"
start_display

"$probe" copy >"$E2E_TMP/copy.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 grep -q COPIED "$E2E_TMP/copy.log" || fail "the probe did not copy"

# The platform's "\r\n" arrive as "\n"; the Latin-1 e acute as UTF-8.
printf 'Veltrix clipboard\nline two caf\xc3\xa9\n' >"$E2E_TMP/expected"
xclip -o -selection clipboard >"$E2E_TMP/got" 2>"$E2E_TMP/xclip.err" || fail "xclip could not read the clipboard"
cmp -s "$E2E_TMP/expected" "$E2E_TMP/got" ||
  fail "xclip read $(od -An -c "$E2E_TMP/got" | tr -s ' ')"
# Asked for plain Latin-1 STRING, the same text.
xclip -o -selection clipboard -target STRING | cmp -s - <(printf 'Veltrix clipboard\nline two caf\xe9\n') ||
  fail "xclip read STRING as $(xclip -o -selection clipboard -target STRING | od -An -c | tr -s ' ')"

# Another program takes the clipboard over; ours reads its text.
printf 'from xclip\nsecond line' | xclip -i -selection clipboard -quiet >"$E2E_TMP/xclip-in.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 10 sh -c 'xclip -o -selection clipboard | grep -q "from xclip"' || fail "xclip did not take the clipboard"
pasted=$("$probe" paste 2>"$E2E_TMP/paste.err") || fail "the probe found no text"
[ "$pasted" = $'from xclip\\r\nsecond line' ] || fail "the probe read: $pasted"

# The copying probe ends in order when asked.
kill -TERM $pid
wait_for 10 sh -c "! kill -0 $pid" || fail "the probe did not end"
rc=0
wait $pid || rc=$?
[ $rc -eq 0 ] || fail "the probe ended with $rc"
echo PASS
