#!/usr/bin/env bash
# A real swap file, made and switched on for the run (root only; where the
# kernel refuses swapon the run is skipped), with memory of a probe paged
# out into it. Started without an argument on a fresh account, the program
# makes its CONFIG.SYS, links SWAPPER.DAT to that swap file (the machine's
# swap area of highest priority), and shows as its size the bytes in use:
# the logging window's entries (what the strip shows, through the
# program's own Copy) agree with the Used column of /proc/swaps, before
# and after the probe gives its memory back.
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: making a swap file needs root"; exit 77; }
PATH=$PATH:/usr/sbin:/sbin
for tool in mkswap swapon swapoff; do
  command -v $tool >/dev/null || { echo "SKIP: no $tool here"; exit 77; }
done

# Not in /tmp, which may be a tmpfs: the kernel swaps only to a real file system.
swapdir=$(mktemp -d /var/tmp/veltrix-swap.XXXXXX)
swapfile=$swapdir/swapfile
swap_on=no
real_swap_cleanup() {
  e2e_cleanup
  # A swap file still on is kept, so that it can be switched off by hand.
  if [ $swap_on = yes ] && ! swapoff "$swapfile"; then
    echo "swapoff $swapfile failed: it is left on" >&2
    return
  fi
  rm -rf "$swapdir"
}
trap real_swap_cleanup EXIT
dd if=/dev/zero of="$swapfile" bs=1M count=64 status=none
chmod 600 "$swapfile"
mkswap "$swapfile" >/dev/null
if ! swapon -p 32767 "$swapfile" 2>"$E2E_TMP/swapon.err"; then
  echo "SKIP: swapon was refused: $(cat "$E2E_TMP/swapon.err")"
  exit 77
fi
swap_on=yes
# The Used column of /proc/swaps for our file, in bytes.
swap_used() { awk -v f="$swapfile" '$1 == f { print $4 * 1024 }' /proc/swaps; }
echo "swap file $swapfile on, $(swap_used) bytes used"

# 16 MiB of a probe's memory in the swap file.
"$1/page_out_probe" 16 >"$E2E_TMP/probe.log" 2>&1 &
probe=$!
E2E_PIDS+=($probe)
wait_for 20 grep -q '^PAGED OUT' "$E2E_TMP/probe.log" || fail "the probe did not page out: $(cat "$E2E_TMP/probe.log")"
in_use() { [ "$(swap_used)" -ge $((12 << 20)) ]; }
wait_for 20 in_use || fail "the swap file holds only $(swap_used) bytes after the page-out"
echo "$(swap_used) bytes used"

# A fresh account: nothing of the program's in its home yet.
start_display
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset VELTRIX_DRIVES DPATH
bin=$(install_program "$1" libveltlog.so)
"$bin/Veltrix3" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
main=$(main_frame_of $pid)

config=$XDG_CONFIG_HOME/veltrix/CONFIG.SYS
[ -f "$config" ] || fail "no CONFIG.SYS was made"
grep -qx "SWAPPATH=$XDG_CONFIG_HOME/veltrix/swap"$'\r' "$config" || fail "CONFIG.SYS names another swap path: $(cat "$config")"
[ "$(readlink "$XDG_CONFIG_HOME/veltrix/swap/SWAPPER.DAT")" = "$swapfile" ] ||
  fail "SWAPPER.DAT links to $(readlink "$XDG_CONFIG_HOME/veltrix/swap/SWAPPER.DAT"), not to the swap file"

# The logging window, opened from the popup menu (Logging, Open Window).
log_window() { logging_window_of $pid; }
menus() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$((main))" | wc -l; }
open_log() {
  right_click_on "$main"
  [ "$(menus)" -ge 1 ] || return 1
  xdotool key l
  sleep 0.3
  xdotool key o
  wait_for 5 log_window
}
wait_for 30 open_log || fail "the popup menu's Open Window opened no logging window"
log=$(log_window)

# The last entry's size, in bytes (the log counts in KB by default).
copied() { xclip -o -selection clipboard 2>/dev/null; }
shown() {
  xdotool windowactivate --sync "$log" key ctrl+Insert
  sleep 0.2
  copied | grep 'SWAPPER.DAT size:' | tail -1 | sed 's/.*size: *//; s/ Kb *$//; s/[.,]//g' | awk '{ print $1 * 1024 }'
}
# Shown and used a moment apart agree within the 64 KiB that count as no change.
agrees() {
  local s u
  s=$(shown)
  u=$(swap_used)
  [ -n "$s" ] && [ $((s > u ? s - u : u - s)) -lt 65536 ]
}
wait_for 20 agrees || fail "the log shows $(shown) bytes, /proc/swaps $(swap_used) used"
echo "shown $(shown), used $(swap_used)"
[ "$(shown)" -ge $((12 << 20)) ] || fail "the swap in use does not show"

# The probe gives its memory back: the size follows.
kill $probe
wait $probe 2>/dev/null || true
released() { [ "$(swap_used)" -lt $((4 << 20)) ]; }
wait_for 20 released || fail "the swap file still holds $(swap_used) bytes"
followed() { [ "$(shown)" -lt $((4 << 20)) ] && agrees; }
wait_for 30 followed || fail "the log shows $(shown) bytes after the release, /proc/swaps $(swap_used)"
echo "after the release: shown $(shown), used $(swap_used)"

kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not end on SIGTERM"

# The strip itself: showing only the swap size, it looks exactly as the
# strip of a second copy watching a plain file of the bytes in use.
"$1/page_out_probe" 16 >"$E2E_TMP/probe2.log" 2>&1 &
probe=$!
E2E_PIDS+=($probe)
wait_for 20 in_use || fail "the swap file holds only $(swap_used) bytes after the second page-out"
strip_only() {
  printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nStartMaximized=0\nSwapSizeOnly=1\nFreeSpaceOnly=0\nSwapAndFree=0\nAlternate=0\nDisplayDate=0\nDisplayTime=0\nRefreshTime=1000\nLoggingWindow=0\nLeftBottomX=%s\nLeftBottomY=300\n' \
    "$2" >"$1/Veltrix3.INI"
}
strip_only "$bin" 100
"$bin/Veltrix3" >>"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
mkdir -p "$E2E_TMP/ref/bin" "$E2E_TMP/ref/drive/SWAP" "$E2E_TMP/ref/run"
chmod 700 "$E2E_TMP/ref/run"
cp "$bin/Veltrix3" "$bin/libveltrix_platform.so" "$E2E_TMP/ref/bin/"
strip_only "$E2E_TMP/ref/bin" 600
printf 'SWAPPATH=S:\\SWAP\r\n' >"$E2E_TMP/ref/drive/CONFIG.SYS"
truncate -s "$(swap_used)" "$E2E_TMP/ref/drive/SWAP/SWAPPER.DAT"
XDG_RUNTIME_DIR=$E2E_TMP/ref/run VELTRIX_DRIVES="C=/;S=$E2E_TMP/ref/drive" \
  "$E2E_TMP/ref/bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/ref.log" 2>&1 &
ref=$!
E2E_PIDS+=($ref)
wait_for 20 main_frame_of $pid || fail "the main window did not appear again"
wait_for 20 main_frame_of $ref || fail "the second copy showed no strip"
same_strips() {
  import -window "$(main_frame_of $pid)" "$E2E_TMP/strip.png" &&
    import -window "$(main_frame_of $ref)" "$E2E_TMP/ref.png" &&
    [ "$(compare -metric AE "$E2E_TMP/strip.png" "$E2E_TMP/ref.png" null: 2>&1)" = 0 ]
}
# Before their first samples the two would look alike too: the second
# copy's file grows by a MiB until they differ, and shrinks back until they
# are alike again.
wait_for 20 same_strips || fail "the strip differs from one of a file of $(swap_used) bytes"
truncate -s $(($(swap_used) + (1 << 20))) "$E2E_TMP/ref/drive/SWAP/SWAPPER.DAT"
differ() { ! same_strips; }
wait_for 20 differ || fail "a strip of a MiB more looks the same"
truncate -s "$(swap_used)" "$E2E_TMP/ref/drive/SWAP/SWAPPER.DAT"
wait_for 20 same_strips || fail "the strip differs from one of a file of $(swap_used) bytes"
echo "the strip looks as one of a file of $(swap_used) bytes"
[ -n "${VELTRIX_E2E_SHOTS:-}" ] && cp "$E2E_TMP/strip.png" "$VELTRIX_E2E_SHOTS/real-swap.png"
echo PASS
