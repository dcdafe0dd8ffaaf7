#!/usr/bin/env bash
# The profile's file system is full at exit: the old profile stays whole,
# the settings go to $XDG_CONFIG_HOME/veltrix/ instead, standard error and a
# box say so, and the next start reads that newer copy.
. "$(dirname "$0")/lib.sh"

small=$E2E_TMP/small
mkdir -p "$small"
mount -t tmpfs -o size=64k veltrix-full "$small" 2>/dev/null || {
  echo "SKIP: cannot mount a small tmpfs here"; exit 77; }
trap 'umount -l "$small" 2>/dev/null || true; e2e_cleanup' EXIT

start_display
make_home
bin=$(install_program "$1")
# The profile is found along DPATH on the small file system (nothing beside
# the program), and that file system is then filled up.
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nStartMaximized=1\nLeftBottomX=400\nLeftBottomY=300\n' >"$small/Veltrix.INI"
head -c 1M /dev/zero >"$small/filler" 2>/dev/null || true
export DPATH="$small"

start_program() {
  "$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/$1.log" 2>"$E2E_TMP/$1.err" &
  pid=$!
  E2E_PIDS+=($pid)
  wait_for 20 main_frame_of $pid || fail "$1: the main window did not appear"
  frame=$(main_frame_of $pid)
}
height() { xwininfo -id "$frame" | awk '/Height:/{print $2}'; }
tall() { [ "$(height)" -gt 40 ]; }
short() { [ "$(height)" -le 40 ]; }

start_program first
wait_for 20 tall || fail "the first sample did not come"
read -r x y < <(xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
xdotool mousemove $((x + 5)) $((y + 5)) click 1
sleep 0.5
xdotool key m
wait_for 10 short || fail "the letter key did not switch the display"

# Closed from the task list: the save fails and a box tells of it. The box
# bears the strip's own title, so the strip (still there while the program
# saves) must not be taken for it.
box_of() {
  local id
  for id in $(windows_of_pid "$pid"); do
    [ "$id" != "$frame" ] && [ "$(window_name "$id")" = '"Veltrix v1.41 "' ] && { echo "$id"; return 0; }
  done
  return 1
}
wmctrl -i -c "$frame"
wait_for 20 box_of || fail "no box told of the failed save"
box=$(box_of)
xdotool windowactivate --sync "$box" key --clearmodifiers Return
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not end after the box"
rc=0; wait $pid || rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
grep -q "could not be written: No space left on device" "$E2E_TMP/first.err" ||
  fail "standard error did not tell of the failed save"
grep -q '^StartMaximized=1' "$small/Veltrix.INI" || fail "the old profile was not left whole"
grep -q '^StartMaximized=0' "$XDG_CONFIG_HOME/veltrix/Veltrix.INI" ||
  fail "the settings did not go to the configuration directory"
ls -A "$small" | grep -q '^\.Veltrix' && fail "a temporary file was left on the full disk"

# The next start reads the newer copy: the one-line display.
start_program second
sleep 2
short || fail "the next start did not read the settings saved instead"
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "SIGTERM did not end the second run"
rc=0; wait $pid || rc=$?
[ $rc -eq 0 ] || fail "the second run ended with $rc"
echo PASS
