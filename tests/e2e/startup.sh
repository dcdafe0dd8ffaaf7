#!/usr/bin/env bash
# The real program on a real X server: one copy runs, a second copy waits at
# the Retry/Cancel box and ends on Cancel, the first closes from the task list.
. "$(dirname "$0")/lib.sh"
start_display
make_home
bin=$(install_program "$1")
skip_whats_new "$bin"

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/first.log" 2>&1 &
first=$!
E2E_PIDS+=($first)
wait_for 20 main_frame_of $first || fail "the main window did not appear"
frame=$(main_frame_of $first)
echo "main window $frame: $(window_name "$frame")"

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/second.log" 2>&1 &
second=$!
E2E_PIDS+=($second)
wait_for 20 window_named $second "Veltrix v1.41 " || fail "the second copy showed no message box"
box=$(window_named $second "Veltrix v1.41 ")
xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q DIALOG || fail "the second copy's window is not a box"

# Retry while the first copy runs: the box comes back.
xdotool windowactivate --sync "$box" key --clearmodifiers Return
wait_for 20 window_named $second "Veltrix v1.41 " || fail "Retry did not show the box again"
kill -0 $second || fail "the second copy ended on Retry"

# Cancel: the second copy ends with 0 and never showed a main window.
box=$(window_named $second "Veltrix v1.41 ")
xdotool windowactivate --sync "$box" key --clearmodifiers Escape
wait_for 20 sh -c "! kill -0 $second" || fail "the second copy did not end on Cancel"
rc=0; wait $second || rc=$?
[ $rc -eq 0 ] || fail "the second copy ended with $rc"

# The task list's Close ends the first copy cleanly.
wmctrl -i -c "$frame"
wait_for 20 sh -c "! kill -0 $first" || fail "the first copy did not close"
rc=0; wait $first || rc=$?
[ $rc -eq 0 ] || fail "the first copy ended with $rc"

# Now the guard is free: a new copy starts without asking (on a profile
# that knows nothing yet of any run).
skip_whats_new "$bin"
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/third.log" 2>&1 &
third=$!
E2E_PIDS+=($third)
wait_for 20 main_frame_of $third || fail "a copy after the first did not start"

# A termination signal (the session ending) closes it in order: exit code 0
# and the settings saved.
sleep 0.5
kill -TERM $third
wait_for 20 sh -c "! kill -0 $third" || fail "SIGTERM did not end the program"
rc=0
wait $third || rc=$?
[ $rc -eq 0 ] || fail "SIGTERM ended the program with $rc"
grep -q '^NoINIFile=0' "$bin/Veltrix3.INI" || fail "SIGTERM ended the program without saving its settings"
echo PASS
