#!/usr/bin/env bash
# A standard frame on a real X server with a window manager: its title and
# icon reach the desktop, the menu bar opens from the keyboard and its
# choice reaches the client, a click on the scroll bar's arrow scrolls, and
# closing goes through the frame's procedure and ends the program.
. "$(dirname "$0")/lib.sh"
start_display
bin=$1
log=$E2E_TMP/probe.log

"$bin/frame_probe" >"$log" 2>"$E2E_TMP/probe.err" &
probe=$!
E2E_PIDS+=($probe)
wait_for 20 window_named $probe "Frame probe" || fail "the frame did not appear"
win=$(window_named $probe "Frame probe")
expect() { wait_for 10 grep -qx -- "$1" "$log" || { cat "$log" >&2; fail "never saw: $1"; }; }
expect READY

# The icon, as the desktop has it: 4 x 4 pixels.
xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (4 x 4)' || fail "no 4 x 4 icon: $(xprop -id "$win" _NET_WM_ICON | head -c 200)"

# The second frame is iconic, and the first kept the activation.
wait_for 20 window_named $probe "Minimized probe" || fail "the minimized frame did not appear"
small=$(window_named $probe "Minimized probe")
wait_for 10 sh -c "xprop -id $small WM_STATE | grep -q 'window state: Iconic'" ||
  fail "not minimized: $(xprop -id "$small" WM_STATE _NET_WM_STATE)"
active=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')
[ "$((active))" -eq "$((win))" ] || fail "the activation went to $active, not $win"

# Alt+O opens Options from the menu bar; Return chooses its first item.
xdotool windowactivate --sync "$win"
sleep 0.3
xdotool key alt+o
expect "INITMENU 113"
xdotool key Return
expect "COMMAND 106 2"
expect "MENUEND 32773"
# Its accelerator too, now the menu is closed.
xdotool key F2
expect "COMMAND 106 3"

# A click on the vertical bar's lower arrow: a line down, and its end.
read -r _ bx by < <(grep '^VBAR ' "$log")
xdotool mousemove --window "$win" "$bx" "$by" click 1
expect "VSCROLL 0 2"
expect "VSCROLL 1 7"

# Closing: the frame's procedure hears SC_CLOSE (32772), its default ends the program.
xdotool key alt+F4
expect "SYSCOMMAND 32772"
expect QUIT
wait_for 10 sh -c "! kill -0 $probe" || fail "the program did not end"
echo PASS
