#!/usr/bin/env bash
# The X server goes away under the running program (a logout that ends the
# display before the session signals anyone): the program ends in order,
# with exit code 0 and the change made since its start saved.
. "$(dirname "$0")/lib.sh"

start_display
make_home
bin=$(install_program "$1")
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nStartMaximized=1\nLeftBottomX=400\nLeftBottomY=300\n' >"$bin/Veltrix3.INI"

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
frame=$(main_frame_of $pid)
height() { xwininfo -id "$frame" | awk '/Height:/{print $2}'; }
tall() { [ "$(height)" -gt 40 ]; }
short() { [ "$(height)" -le 40 ]; }
wait_for 20 tall || fail "the first sample did not come"

# A letter key switches to the one-line display: a change only the exit
# save keeps.
read -r x y < <(xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
xdotool mousemove $((x + 5)) $((y + 5)) click 1
sleep 0.5
xdotool key m
wait_for 10 short || fail "the letter key did not switch the display"

# The X server ends.
kill -KILL "$E2E_XVFB"
wait "$E2E_XVFB" 2>/dev/null || true
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not end when the display went away"
rc=0
wait $pid || rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc when the display went away"
grep -q '^StartMaximized=0' "$bin/Veltrix3.INI" || fail "the change made since the start was lost"
echo PASS
