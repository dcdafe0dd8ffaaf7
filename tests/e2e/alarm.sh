#!/usr/bin/env bash
# The alarm on a real X server: an every-minute alarm that is due rings at
# the first sample, its window comes up on top (and back from minimised),
# its title alternates between the alarm's date and its own title, and
# Enter on Ok hides it.
. "$(dirname "$0")/lib.sh"
start_display
make_home
bin=$(install_program "$1")
skip_whats_new "$bin"
# Sampling once a minute: every check falls in the minute's window.
cat >>"$bin/Veltrix3.INI" <<'INI'
RefreshTime=60000
[Alarm]
Year=120
Month=0
Day=1
Hour=0
Minute=0
Second=0
Every=709
Text=Time for the e2e alarm
INI

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"

own='Veltrix v1.41  - Alarm'
date='Wed Jan  1 00:00:00 2020 (Every minute)'
alarm_window() {
  window_named $pid "$own" || window_named $pid "$date"
}
wait_for 20 alarm_window || fail "the alarm window did not appear"
alarm=$(alarm_window)
echo "alarm window $alarm: $(window_name "$alarm")"

on_top() {
  local top
  top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ',' | awk '{print $NF}')
  [ "$((top))" -eq "$((alarm))" ]
}
wait_for 10 on_top || fail "the alarm window is not on top"
xprop -id "$alarm" _NET_WM_STATE | grep -q HIDDEN && fail "the alarm window is minimized"

# Both titles within a few seconds.
seen_own=0 seen_date=0
for _ in $(seq 1 50); do
  name=$(window_name "$alarm")
  [ "$name" = "\"$own\"" ] && seen_own=1
  [ "$name" = "\"$date\"" ] && seen_date=1
  [ $seen_own = 1 ] && [ $seen_date = 1 ] && break
  sleep 0.1
done
[ $seen_own = 1 ] || fail "the title never read \"$own\""
[ $seen_date = 1 ] || fail "the title never read \"$date\""

# The window manager was asked for the title bar and the sizing border
# only, with no task list entry; the ringing alarm wants attention.
xprop -id "$alarm" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x6, 0xe,' ||
  fail "the alarm's Motif hints: $(xprop -id "$alarm" _MOTIF_WM_HINTS)"
xprop -id "$alarm" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
  fail "the alarm has a task list entry: $(xprop -id "$alarm" _NET_WM_STATE)"
xprop -id "$alarm" WM_HINTS | grep -q 'urgency hint bit is set' ||
  fail "the ringing alarm is not urgent: $(xprop -id "$alarm" WM_HINTS)"

# Minimised while it rings, it comes back at its next return to the front.
viewable() { xwininfo -id "$alarm" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# (--sync returns once the window manager took it off the screen.)
timeout 10 xdotool windowminimize --sync "$alarm" || fail "the window manager did not minimise the alarm"
restored() { viewable && ! xprop -id "$alarm" _NET_WM_STATE | grep -q HIDDEN; }
wait_for 10 restored || fail "the minimised alarm stayed hidden: $(xprop -id "$alarm" _NET_WM_STATE)"

# Enter presses Ok (it has the focus): the window goes.
xdotool windowactivate --sync "$alarm" key --clearmodifiers Return
wait_for 10 sh -c "! xwininfo -id $alarm 2>/dev/null | grep -q 'Map State: IsViewable'" ||
  fail "Enter did not hide the alarm window"
xprop -id "$alarm" WM_HINTS | grep -q 'urgency hint bit is set' && fail "the alarm is still urgent after Ok"
kill -0 $pid || fail "the program ended"
kill $pid
echo PASS
