#!/usr/bin/env bash
# The logging window as a user meets it: open at the start because it was
# open at the last exit, an entry for every change of the swap file, Ctrl+Ins
# puts the log on the desktop's clipboard, F4 saves it, closing asks, and
# the next start follows what the window was at exit.
. "$(dirname "$0")/lib.sh"

start_display
make_home
bin=$(install_program "$1" libveltlog.so)
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nLoggingWindow=1\nRefreshTime=1000\nLeftBottomX=400\nLeftBottomY=300\n' >"$bin/Veltrix3.INI"
swap="$E2E_TMP/drive/SWAP/SWAPPER.DAT"

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
log_window() { logging_window_of $pid; }
wait_for 20 log_window || fail "the logging window did not open at the start"
log=$(log_window)
echo "logging window $log"

# Two entries: the first sample's, and one for a change of the swap file.
head -c 8192 /dev/zero >>"$swap"
copied() { xclip -o -selection clipboard 2>/dev/null; }
two_entries() {
  xdotool windowactivate --sync "$log" key ctrl+Insert
  [ "$(copied | grep -c 'SWAPPER.DAT size:')" -ge 2 ]
}
wait_for 20 two_entries || fail "the clipboard did not get two entries: $(copied | head -5)"
copied | head -1 | grep -q '^SwapMax = ' || fail "the clipboard text does not start with the extrema"
copied | grep -q 'Free space      :' || fail "no free space line"

# F4 saves: the standard file dialog takes a name and Enter.
out="$E2E_TMP/saved.log"
xdotool windowactivate --sync "$log" key F4
dialog() {
  local id
  for id in $(windows_of_pid $pid); do
    [ "$id" = "$log" ] && continue
    window_name "$id" | grep -qi 'save\|file' && { echo "$id"; return 0; }
  done
  return 1
}
wait_for 10 dialog || fail "F4 showed no file dialog"
sleep 0.5
xdotool type --delay 20 "$out"
xdotool key Return
wait_for 10 test -s "$out" || fail "nothing was saved"
head -c 16 "$out" | od -c | head -2
[ "$(head -1 "$out")" = $'Veltrix v1.41 \r' ] || fail "the saved file does not start with the title line and CR LF"
[ "$(sed -n 3p "$out")" = $'\r' ] || fail "the third line of the saved file is not empty"
[ "$(grep -c $'SWAPPER.DAT size:.*\r$' "$out")" -ge 2 ] || fail "the saved file lacks its entries"

# F3 in the logging window asks; Enter answers Yes and only it closes.
xdotool windowactivate --sync "$log" key F3
sleep 1
xdotool key Return
gone() { ! log_window >/dev/null; }
wait_for 10 gone || fail "the logging window did not close"
kill -0 $pid || fail "closing the logging window ended the program"

# The program ends with F3 on the strip; the logging window was closed.
frame=$(main_frame_of $pid)
xdotool windowactivate --sync "$frame" key F3 2>/dev/null || xdotool key F3
wait_for 20 sh -c "! kill -0 $pid" || fail "F3 did not end the program"
grep -q '^LoggingWindow=0' "$bin/Veltrix3.INI" || fail "the profile says the logging window was open"

# Open at exit: the next start opens it again.
sed -i 's/^LoggingWindow=0/LoggingWindow=1/' "$bin/Veltrix3.INI"
"$bin/Veltrix3" "S:\\CONFIG.SYS" >>"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 log_window || fail "the logging window did not open again"
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not end on SIGTERM"
grep -q '^LoggingWindow=1' "$bin/Veltrix3.INI" || fail "the profile lost that the logging window was open"
echo PASS
