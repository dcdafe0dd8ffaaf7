#!/usr/bin/env bash
# The real program from the keyboard, as a user without a mouse drives it
# once the strip has the keys (it takes them only from its own click):
# Shift+F10 opens the popup menu, letters reach Options and an item, the
# Alarm item opens the set-up dialog, Tab reaches the hour field and Up
# steps it, Tab reaches the text, the typing goes there, Tab and Enter press
# Ok; F3 asks first (Confirm on exit was switched on) and Enter answers Yes.
# On the way the window manager is asked for what each window's frame
# names: the dialog and the box belong to the strip, the dialog has no task
# list entry and no minimise, maximise or sizing.
. "$(dirname "$0")/lib.sh"

start_display
make_home
bin=$(install_program "$1")
cat >"$bin/Veltrix3.INI" <<'INI'
[VeltrixV3]
WhatsNew1.40=0
NoINIFile=0
StartMaximized=0
ConfirmOnExit=0
LeftBottomX=400
LeftBottomY=300
[Alarm]
Year=130
Month=5
Day=15
Hour=7
Minute=30
Second=0
Every=711
Text=Old text
INI

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
main=$(main_frame_of $pid)
menus() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$((main))" | wc -l; }
active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
is_active() { [ $(($(active))) -eq $(($1)) ]; }
# A click gives the strip the keys (its own click keeps the focus).
give_keys() {
  read -r x y < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  xdotool mousemove $((x + 5)) $((y + 5)) click 1
  wait_for 10 is_active "$main" || fail "the click did not give the strip the keys"
  sleep 0.3
}

# Shift+F10 opens the menu once the first sample has come.
opened() { xdotool key shift+F10; sleep 0.3; [ "$(menus)" -ge 1 ]; }
give_keys
wait_for 20 opened || fail "Shift+F10 opened no menu"
# Options by its letter, then Confirm on exit (it keeps the menu open),
# Esc back to the menu and the Alarm item by its letter.
xdotool key o
wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --pid $pid | grep -vx $((main)) | wc -l) -ge 2 ]" ||
  fail "o did not open Options"
xdotool key c
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool key a
wait_for 10 window_named $pid "Set up Alarm" || fail "the Alarm item did not open the dialog"
dialog=$(window_named $pid "Set up Alarm")
wait_for 10 is_active "$dialog" || fail "the dialog is not active: $(active)"

# What the window manager was told of the dialog.
xprop -id "$dialog" WM_TRANSIENT_FOR | grep -qi "window id # $main\$" ||
  fail "the dialog does not name the strip: $(xprop -id "$dialog" WM_TRANSIENT_FOR)"
xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
  fail "the dialog has a task list entry: $(xprop -id "$dialog" _NET_WM_STATE)"
# Title, border and system menu; moving and closing (no sizing, no minimise or maximise).
xprop -id "$dialog" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x24, 0x1a,' ||
  fail "the dialog's Motif hints: $(xprop -id "$dialog" _MOTIF_WM_HINTS)"
[ -n "${VELTRIX_E2E_SHOTS:-}" ] && import -window root "$VELTRIX_E2E_SHOTS/alarm-dialog.png"

# Day, month, year, then the hour: one step up. Minute, second, the text.
xdotool key Tab Tab Tab Up
sleep 0.3
xdotool key Tab Tab Tab
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "Keyboard only"
sleep 0.3
# Enter in the text would be a new line: Tab on to "One time", where Enter presses Ok.
xdotool key Tab Return
wait_for 10 sh -c "! xwininfo -id $dialog 2>/dev/null | grep -q 'Map State: IsViewable'" ||
  fail "Enter did not end the dialog"

# F3 on the strip asks first; Enter answers Yes.
give_keys
xdotool key F3
box_window() {
  local id
  for id in $(windows_of_pid $pid); do
    [ $((id)) -eq $((main)) ] && continue
    [ "$(window_name "$id")" = '"Veltrix v1.41 "' ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_for 10 box_window || fail "F3 asked nothing though Confirm on exit was switched on"
box=$(box_window)
xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "window id # $main\$" ||
  fail "the box does not name the strip: $(xprop -id "$box" WM_TRANSIENT_FOR)"
wait_for 10 is_active "$box" || fail "the box is not active: $(active)"
xdotool key Return
wait_for 20 sh -c "! kill -0 $pid" || fail "Yes did not end the program"
rc=0
wait $pid || rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"

ini=$bin/Veltrix3.INI
grep -q '^ConfirmOnExit=1' "$ini" || fail "Confirm on exit was not switched on: $(grep Confirm "$ini")"
grep -q '^Hour=8' "$ini" || fail "the hour was not stepped: $(grep Hour "$ini")"
grep -q '^Minute=30' "$ini" || fail "the minute changed: $(grep Minute "$ini")"
grep -q '^Text=Keyboard only$' "$ini" || fail "the text was not typed: $(grep Text= "$ini")"
echo PASS
