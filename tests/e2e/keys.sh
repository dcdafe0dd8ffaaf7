#!/usr/bin/env bash
# The real program driven by keys, as a user does: F1 opens the help window,
# a letter key switches the display, F3 exits and the profile keeps the
# change.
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
wait_for 20 tall || fail "the first sample did not come"

# A click gives the strip the keyboard (its own click keeps the focus).
read -r x y < <(xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
xdotool mousemove $((x + 5)) $((y + 5)) click 1
sleep 0.5

# F1: the help window comes up.
xdotool key F1
help_window() { help_window_of $pid "$frame"; }
wait_for 10 help_window || fail "F1 opened no help window"
help=$(help_window)
echo "help window $help: $(window_name "$help")"
[ -n "${VELTRIX_E2E_SHOTS:-}" ] && import -window root "$VELTRIX_E2E_SHOTS/help.png"
xdotool windowactivate --sync "$help" key Escape
sleep 0.5

# A letter key on the strip switches to the one-line display.
xdotool mousemove $((x + 5)) $((y + 5)) click 1
sleep 0.3
before=$(height)
xdotool key m
short() { [ "$(height)" -lt "$before" ]; }
wait_for 10 short || fail "a letter key did not switch the display (height $before, now $(height))"

# F3 ends the program; the profile holds the one-line display.
xdotool key F3
wait_for 20 sh -c "! kill -0 $pid" || fail "F3 did not end the program"
rc=0
wait $pid || rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
grep -q '^StartMaximized=0' "$bin/Veltrix3.INI" || fail "the profile lost the display switch: $(grep StartMax "$bin/Veltrix3.INI")"
grep -q '^WhatsNew1.40=0' "$bin/Veltrix3.INI" || fail "the profile lost a key it did not write"
echo PASS
