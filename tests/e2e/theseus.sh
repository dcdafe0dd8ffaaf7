#!/usr/bin/env bash
# The analysis component as a user meets it. Found along LD_LIBRARY_PATH:
# the main menu's Theseus2 submenu is disabled until the logging window
# has bound the component, then it opens; the logging window's own
# "Theseus2 functions" opens from System, and Memory analysis, chosen there,
# with Ctrl+M or from the main menu, writes the kernel's figures into the
# log; from the main menu it also opens a closed logging window. Gone: the logging window says so once, in all the openings of a run
# and in the next run, and both menus have lost the submenu.
. "$(dirname "$0")/lib.sh"

start_display
make_home
bin=$(install_program "$1" libveltlog.so)
libpath="$E2E_TMP/libpath"
mkdir -p "$libpath"
cp "$1/libtheseus0.so" "$libpath/"
export LD_LIBRARY_PATH=$libpath
profile() {
  printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nLoggingWindow=%s\nNoWarning=0\nRefreshTime=1000\nLeftBottomX=400\nLeftBottomY=300\n' \
    "$1" >"$bin/Veltrix3.INI"
}

# Whether a new logging window's first sample is in (the clipboard was emptied
# before it opened, so no older copy counts).
clear_clipboard() { printf '' | xclip -selection clipboard; }
first_entry() { copy_log; copied | grep -q 'SWAPPER.DAT size:'; }
start() {
  clear_clipboard
  "$bin/Veltrix3" "S:\\CONFIG.SYS" >>"$E2E_TMP/veltrix.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  wait_for 20 main_frame_of $pid || fail "the main window did not appear"
  main=$(main_frame_of $pid)
}
log_window() { logging_window_of $pid; }
# The menus on the screen (popups and the menu bar's drop-downs): the
# program's visible windows that the window manager does not manage.
menus() {
  local id n=0 managed
  managed=" $(for id in $(windows_of_pid $pid); do echo $((id)); done | tr '\n' ' ') "
  for id in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    [[ $managed == *" $id "* ]] || n=$((n + 1))
  done
  echo $n
}
menus_are() { [ "$(menus)" -eq "$1" ]; }
# keys_open <menus> <key...>: the keys leave that many menus open. A key
# that opens nothing is seen only by waiting a moment.
keys_open() {
  local want=$1
  shift
  xdotool key "$@"
  sleep 0.5
  wait_for 5 menus_are "$want"
}
close_menus() { xdotool key Escape Escape Escape; wait_for 10 menus_are 0 || fail "Esc left a menu open"; }
# The popup menu, from a right click on the strip once the first sample is in.
popup() {
  right_click_on "$main"
  menus_are 1
}
copied() { xclip -o -selection clipboard 2>/dev/null; }
# The log as the logging window's Ctrl+Ins copies it.
copy_log() { xdotool windowactivate --sync "$(log_window)" key ctrl+Insert; sleep 0.3; }
analyses() { copied | grep -c 'Free, Idle and Locked memory:$' || true; }
analyses_are() { copy_log; [ "$(analyses)" -eq "$1" ]; }
warnings() { copied | grep -cx 'Warning: THESEUS0.DLL not found in LIBPATH.' || true; }

# --- The component is there.
profile 0
start
wait_for 20 popup || fail "a right click opened no popup menu"
keys_open 2 l || fail "l did not open Logging"
keys_open 2 t || fail "the Theseus2 submenu opened before the component was bound"
close_menus

wait_for 10 popup || fail "the popup menu did not open again"
keys_open 2 l || fail "l did not open Logging"
xdotool key o
wait_for 20 log_window || fail "Open Window opened no logging window"
log=$(log_window)
wait_for 20 first_entry || fail "the logging window wrote no first entry"

# System, then Theseus2 functions, then Memory analysis.
xdotool windowactivate --sync "$log"
keys_open 1 alt+s || fail "Alt+S did not open the logging window's System menu"
keys_open 2 t || fail "the logging window has no Theseus2 functions submenu"
xdotool key m
wait_for 10 menus_are 0 || fail "choosing Memory analysis left a menu open"
wait_for 10 analyses_are 1 || fail "Memory analysis wrote nothing: $(copied | tail -5)"

# The figures are the kernel's: locked is what it cannot evict, idle its
# inactive pages (in KB, the log's default unit; they move a little).
kb() { copied | grep "^$1 *: " | tail -1 | sed 's/.*: *//; s/ Kb *$//; s/[.,]//g'; }
meminfo() { awk -v k="$1:" '$1 == k { print $2 }' /proc/meminfo; }
near() { awk -v a="$1" -v b="$2" -v slack="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= slack) }'; }
locked=$(kb "Long Term Locked RAM")
idle=$(kb "Idle RAM")
echo "locked $locked KB (Unevictable $(meminfo Unevictable)), idle $idle KB (Inactive $(meminfo Inactive))"
near "$locked" "$(meminfo Unevictable)" 4096 || fail "Long Term Locked RAM $locked KB is not the kernel's unevictable memory"
near "$idle" "$(meminfo Inactive)" $(($(meminfo Inactive) / 10 + 4096)) || fail "Idle RAM $idle KB is not the kernel's inactive memory"
[ "$(copied | grep -c '^\(Free\|Idle\|Dirty\|Long Term Locked\|Short Term Locked\|Short+Long Term Locked\) .*RAM *: .*Kb $')" -eq 6 ] ||
  fail "the analysis lacks its six lines: $(copied | tail -8)"

# Ctrl+M in the logging window.
xdotool windowactivate --sync "$log" key ctrl+m
wait_for 10 analyses_are 2 || fail "Ctrl+M wrote no analysis"

# The main menu's Theseus2 submenu is enabled now, and its item reaches the log.
wait_for 10 popup || fail "the popup menu did not open"
keys_open 2 l || fail "l did not open Logging"
keys_open 3 t || fail "the main menu's Theseus2 submenu stayed disabled"
xdotool key m
wait_for 10 menus_are 0 || fail "choosing Memory analysis left the popup open"
wait_for 10 analyses_are 3 || fail "the main menu's Memory analysis wrote nothing"
[ "$(warnings)" -eq 0 ] || fail "a warning with the component there"

# Chosen in the main menu while the logging window is closed, the analysis
# opens it (binding the component again) and is written at the next sample.
xdotool windowactivate --sync "$log" key F3
sleep 1
xdotool key Return
gone() { ! log_window >/dev/null; }
wait_for 10 gone || fail "the logging window did not close"
wait_for 10 popup || fail "the popup menu did not open"
keys_open 2 l || fail "l did not open Logging"
keys_open 3 t || fail "the main menu's Theseus2 submenu went with the logging window"
clear_clipboard
xdotool key m
wait_for 20 log_window || fail "Memory analysis did not open the logging window"
log=$(log_window)
wait_for 20 analyses_are 1 || fail "the new logging window did not write the analysis: $(copied | tail -5)"
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not end on SIGTERM"

# --- The component is gone: the logging window opens at the start.
rm "$libpath/libtheseus0.so"
profile 1
start
wait_for 20 log_window || fail "the logging window did not open at the start"
log=$(log_window)
wait_for 20 first_entry || fail "the logging window wrote no first entry"
copy_log
[ "$(warnings)" -eq 1 ] || fail "the warning is not there once: $(copied | head -8)"
copied | grep -A2 -x 'Warning: THESEUS0.DLL not found in LIBPATH.' >"$E2E_TMP/warning.txt"
[ "$(sed -n 2p "$E2E_TMP/warning.txt")" = "Theseus2 menus removed." ] || fail "no \"Theseus2 menus removed.\" after the warning"
[ "$(sed -n 3p "$E2E_TMP/warning.txt")" = "$(printf '%*s' 43 '' | tr ' ' -)" ] || fail "the warning is not underlined: $(cat "$E2E_TMP/warning.txt")"

xdotool windowactivate --sync "$log"
keys_open 1 alt+s || fail "Alt+S did not open the logging window's System menu"
keys_open 1 t || fail "the logging window kept its Theseus2 functions submenu"
close_menus
xdotool windowactivate --sync "$log" key ctrl+m
sleep 1
analyses_are 0 || fail "Ctrl+M wrote an analysis without the component"
wait_for 10 popup || fail "the popup menu did not open"
keys_open 2 l || fail "l did not open Logging"
keys_open 2 t || fail "the main menu kept its Theseus2 submenu"
close_menus

# Closed and opened again: a new log, without the warning.
xdotool windowactivate --sync "$log" key F3
sleep 1
xdotool key Return
wait_for 10 gone || fail "the logging window did not close"
wait_for 10 popup || fail "the popup menu did not open"
keys_open 2 l || fail "l did not open Logging"
clear_clipboard
xdotool key o
wait_for 20 log_window || fail "Open Window opened no logging window"
log=$(log_window)
wait_for 20 first_entry || fail "the logging window wrote no first entry"
copy_log
[ "$(warnings)" -eq 0 ] || fail "the warning came again in the second opening"
xdotool windowactivate --sync "$log"
keys_open 1 alt+s || fail "Alt+S did not open the logging window's System menu"
keys_open 1 t || fail "the second logging window has a Theseus2 functions submenu"
close_menus
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not end on SIGTERM"
grep -q '^NoWarning=1' "$bin/Veltrix3.INI" || fail "the profile does not know the warning was given"

# The next run knows it was said.
start
wait_for 20 log_window || fail "the logging window did not open at the start"
log=$(log_window)
wait_for 20 first_entry || fail "the logging window wrote no first entry"
copy_log
[ "$(warnings)" -eq 0 ] || fail "the warning came again in the next run"
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not end on SIGTERM"
echo PASS
