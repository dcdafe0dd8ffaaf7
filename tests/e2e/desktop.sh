#!/usr/bin/env bash
# The strip on a desktop of two monitors side by side (one wide screen split
# with xrandr --setmonitor), with a panel along the bottom of the left one,
# the primary: a first start puts it in the primary's bottom right corner
# above the panel; it floats on top, is on every workspace and keeps its
# task list entry, and stops floating when that is switched off; the alarm
# window stays above it while it rings; attached to a corner it snaps into
# the corners of the monitor it is dropped on, above the panel there; a
# drive line shows its tool tip; every window carries the program's icon.
. "$(dirname "$0")/lib.sh"
bin_dir=$1

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -noreset -screen 0 2048x768x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
E2E_PIDS+=($!)
read -r -t 30 -u "$fd" n || fail "Xvfb did not start"
exec {fd}>&-
export DISPLAY=:$n
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
wait_for 30 xdpyinfo || fail "Xvfb on :$n does not answer"
xrandr --setmonitor LEFT 1024/270x768/203+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 1024/270x768/203+1024+0 none >/dev/null
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "no two monitors: $(xrandr --listmonitors)"
openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
E2E_PIDS+=($!)
wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

# The panel: a small window on every workspace that keeps the bottom 40
# rows of the left monitor to itself.
xev -name veltrix-e2e-panel -geometry 200x20+300+300 >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_for 20 xdotool search --name '^veltrix-e2e-panel$' || fail "the panel did not appear"
panel=$(xdotool search --name '^veltrix-e2e-panel$' | head -n 1)
wmctrl -i -r "$panel" -b add,sticky
xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c \
  -set _NET_WM_STRUT_PARTIAL "0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1023"
wait_for 10 sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 2048, 728,"' ||
  fail "openbox did not take the strut: $(xprop -root _NET_WORKAREA)"

make_home
bin=$(install_program "$bin_dir" libveltlog.so)

# Where a window is: x y width height, the window manager's frame left out.
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
# at <window> <right edge> <bottom edge>: where its right and bottom edges are.
at() { read -r x y w h < <(place "$1"); [ $((x + w)) -eq "$2" ] && [ $((y + h)) -eq "$3" ]; }
states() { xprop -id "$1" _NET_WM_STATE; }
has_icon() { xprop -id "$1" _NET_WM_ICON | grep -q 'Icon (32 x 32)'; }

# ---- A first start: no settings yet.
skip_whats_new "$bin"
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/first.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
strip=$(main_frame_of $pid)
# The first sample widens it to the left: the right edge stays.
sleep 2.5
wait_for 10 at "$strip" 1024 728 || fail "the first start is not above the panel in the primary's corner: $(place "$strip")"

# Float on top (on at a first start) and every workspace, with a task list entry.
wait_for 10 sh -c "xprop -id $strip _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" ||
  fail "the strip floats without _NET_WM_STATE_ABOVE: $(states "$strip")"
# (openbox knows no _NET_WM_STATE_STICKY: it keeps a window on every
# workspace by its _NET_WM_DESKTOP alone.)
xprop -id "$strip" _NET_WM_DESKTOP | grep -q '= 4294967295$' ||
  fail "the strip is not on every workspace: $(xprop -id "$strip" _NET_WM_DESKTOP)"
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wmctrl -s 1
wait_for 10 sh -c 'xprop -root _NET_CURRENT_DESKTOP | grep -q "= 1$"' || fail "openbox did not go to workspace 2"
sleep 0.3
viewable "$strip" || fail "the strip is not shown on another workspace"
wmctrl -s 0
wait_for 10 sh -c 'xprop -root _NET_CURRENT_DESKTOP | grep -q "= 0$"' || fail "openbox did not come back to workspace 1"
states "$strip" | grep -q SKIP_TASKBAR && fail "the strip left the task list: $(states "$strip")"
has_icon "$strip" || fail "the strip has no icon: $(xprop -id "$strip" _NET_WM_ICON | head -c 200)"

# Resting on a drive line (the lowest line of the maximized display) brings
# up a tool tip of the program.
read -r x y w h < <(place "$strip")
xdotool mousemove $((x + w / 2)) $((y + h - 4))
sleep 0.2
xdotool mousemove $((x + w / 2 + 2)) $((y + h - 4))
tip() {
  local id
  for id in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q TOOLTIP && return 0
  done
  return 1
}
wait_for 10 tip || fail "resting on a drive line showed no tool tip"

# The help window and a dialog carry the icon too.
xdotool mousemove $((x + 5)) $((y + 5)) click 1
sleep 0.5
xdotool key F1
help_window() { help_window_of $pid "$strip"; }
wait_for 10 help_window || fail "F1 opened no help window"
help=$(help_window)
has_icon "$help" || fail "the help window has no icon"
xdotool windowactivate --sync "$help" key Escape
sleep 0.5
xdotool mousemove $((x + 5)) $((y + 5)) click 1
sleep 0.5
menus() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$((strip))" | wc -l; }
opened() { xdotool key shift+F10; sleep 0.3; [ "$(menus)" -ge 1 ]; }
wait_for 20 opened || fail "Shift+F10 opened no menu"
xdotool key a
wait_for 10 window_named $pid "Set up Alarm" || fail "the Alarm item did not open the dialog"
dialog=$(window_named $pid "Set up Alarm")
has_icon "$dialog" || fail "the alarm dialog has no icon"
xdotool windowactivate --sync "$dialog" key Escape
wait_for 10 sh -c "! xwininfo -id $dialog 2>/dev/null | grep -q 'Map State: IsViewable'" ||
  fail "Esc did not end the dialog"

# Float on top switched off from the menu (Options, Position): the window
# manager is told at the next sample.
xdotool mousemove $((x + 5)) $((y + 5)) click 1
sleep 0.5
wait_for 20 opened || fail "Shift+F10 opened no menu the second time"
xdotool key o
sleep 0.3
xdotool key p
sleep 0.3
xdotool key f
sleep 0.3
xdotool key Escape Escape Escape
wait_for 10 sh -c "! xprop -id $strip _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" ||
  fail "switched off, Float on top kept _NET_WM_STATE_ABOVE: $(states "$strip")"
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "SIGTERM did not end the first run"

# ---- Attached to a corner, dropped on the right monitor, with a ringing
# alarm and the logging window, not floating.
cat >"$bin/Veltrix3.INI" <<'INI'
[VeltrixV3]
WhatsNew1.40=0
NoINIFile=0
StartMaximized=0
FloatOnTop=0
Attached to corner=1
Right border fixed=0
FixeTitleBar=0
LoggingWindow=1
RefreshTime=60000
LeftBottomX=1900
LeftBottomY=300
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
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/second.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear again"
strip=$(main_frame_of $pid)
wait_for 10 at "$strip" 2048 768 || fail "the strip is not in the right monitor's corner: $(place "$strip")"
states "$strip" | grep -q _NET_WM_STATE_ABOVE && fail "the strip floats though Float on top is off"

own='Veltrix v1.41  - Alarm'
date='Wed Jan  1 00:00:00 2020 (Every minute)'
alarm_window() { window_named $pid "$own" || window_named $pid "$date"; }
wait_for 20 alarm_window || fail "the alarm window did not appear"
alarm=$(alarm_window)
has_icon "$alarm" || fail "the alarm window has no icon"
states "$alarm" | grep -q _NET_WM_STATE_ABOVE || fail "the ringing alarm is not kept above: $(states "$alarm")"
log_window() { logging_window_of $pid; }
wait_for 20 log_window || fail "the logging window did not appear"
has_icon "$(log_window)" || fail "the logging window has no icon"
xdotool windowactivate --sync "$alarm" key --clearmodifiers Return
wait_for 10 sh -c "! xwininfo -id $alarm 2>/dev/null | grep -q 'Map State: IsViewable'" ||
  fail "Enter did not hide the alarm window"

# Dragged onto the left monitor near its lower left corner: into that corner,
# above the panel.
read -r x y w h < <(place "$strip")
xdotool mousemove $((x + 5)) $((y + 5)) mousedown 1
for p in 1800 1400 1000 600 200 100; do xdotool mousemove $p 600; sleep 0.05; done
# (On a loaded machine the motions arrive late: the button goes up only
# once the strip has followed them.)
followed() { read -r nx _ _ _ < <(place "$strip"); [ "$nx" -lt 200 ]; }
wait_for 10 followed || fail "the strip did not follow the drag: $(place "$strip")"
xdotool mouseup 1
in_left_corner() { read -r nx ny nw nh < <(place "$strip"); [ "$nx" -eq 0 ] && [ $((ny + nh)) -eq 728 ]; }
wait_for 10 in_left_corner || fail "the drop on the left monitor did not snap above its panel: $(place "$strip")"

# Saved where it ended.
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "SIGTERM did not end the second run"
grep -q '^LeftBottomX=0$' "$bin/Veltrix3.INI" || fail "the corner was not saved: $(grep LeftBottom "$bin/Veltrix3.INI")"
grep -q '^LeftBottomY=40$' "$bin/Veltrix3.INI" || fail "the height above the panel was not saved: $(grep LeftBottom "$bin/Veltrix3.INI")"
echo PASS
