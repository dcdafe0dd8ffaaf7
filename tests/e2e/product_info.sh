#!/usr/bin/env bash
# The product information dialog of the real program on a real X server:
# the menu opens it, it animates (two screenshots differ), the strip stops
# sampling while it is open, and Ok closes it and sampling resumes.
. "$(dirname "$0")/lib.sh"
start_display
make_home
bin=$(install_program "$1")
# The elapsed time changes the strip at every sample, once a second.
cat >"$bin/Veltrix3.INI" <<'EOF'
[VeltrixV3]
WhatsNew1.40=0
RefreshTime=1000
StartMaximized=1
ElapsedTime=1
EOF

geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
shot() {
  import -window "$1" "$E2E_TMP/$2.png"
  [ -z "${VELTRIX_E2E_SHOTS:-}" ] || cp "$E2E_TMP/$2.png" "$VELTRIX_E2E_SHOTS/product_info_$2.png"
}
same() { cmp -s "$E2E_TMP/$1.png" "$E2E_TMP/$2.png"; }
# The product's windows other than the strip: the dialog.
dialog_of() {
  local id
  for id in $(windows_of_pid "$pid"); do
    [ "$id" = "$frame" ] && continue
    [ "$(window_name "$id")" = '"Veltrix v1.41 "' ] && { echo "$id"; return 0; }
  done
  return 1
}
no_dialog() { ! dialog_of >/dev/null; }

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
frame=$(main_frame_of $pid)
sleep 2

# Sampling: the strip changes within two seconds.
shot "$frame" strip1
sleep 2
shot "$frame" strip2
same strip1 strip2 && fail "the strip does not sample before the dialog opens"

# Help, then Product information.
read -r x y w h <<<"$(geometry "$frame")"
xdotool mousemove $((x + w / 2)) $((y + 5)) sleep 0.2 click 3 sleep 0.5 key h sleep 0.3 key p
wait_for 10 dialog_of || fail "the product information dialog did not open"
dialog=$(dialog_of)
read -r dx dy dw dh <<<"$(geometry "$dialog")"
echo "dialog at $dx,$dy ${dw}x$dh"
[ $((dx + dw / 2)) -ge 508 ] && [ $((dx + dw / 2)) -le 516 ] || fail "the dialog is not centred"
sleep 1

# It animates: six steps a second.
shot "$dialog" dialog1
sleep 0.5
shot "$dialog" dialog2
same dialog1 dialog2 && fail "the dialog does not animate"

# The strip stands still meanwhile.
shot "$frame" held1
sleep 2.5
shot "$frame" held2
same held1 held2 || fail "the strip sampled while the dialog was open"

# Ok, at the bottom in the middle: the dialog goes and sampling resumes.
xdotool mousemove $((dx + dw / 2)) $((dy + dh - dh * 12 / 176)) sleep 0.2 click 1
wait_for 10 no_dialog || fail "Ok did not close the dialog"
sleep 2.5
shot "$frame" after
same held2 after && fail "sampling did not resume after Ok"

kill $pid
echo PASS
