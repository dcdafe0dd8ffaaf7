#!/usr/bin/env bash
# The real program on the bundled example: its strip sits at the bottom
# right, painted in the default colours (cyan background, blue text, the
# swap drive's line red), and the maximized display lists the drives.
. "$(dirname "$0")/lib.sh"
top=$(cd "$(dirname "$0")/../.." && pwd)

start_display
make_home
bin=$(install_program "$1")
skip_whats_new "$bin"
export VELTRIX_DRIVES="C=/;S=$top/example"

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
frame=$(main_frame_of $pid)

# The first sample comes within two seconds and the window fits its content.
geometry() { xwininfo -id "$frame" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
tall() { read -r x y w h <<<"$(geometry)"; [ "$h" -gt 60 ]; }
wait_for 20 tall || fail "the maximized display did not grow to its drive lines"
sleep 1
read -r x y w h <<<"$(geometry)"
echo "strip at $x,$y size ${w}x$h"
[ $((x + w)) -eq 1024 ] || fail "right edge at $((x + w)), not at the screen's right edge"
[ $((y + h)) -eq 768 ] || fail "bottom edge at $((y + h)), not at the screen's bottom"

# Colours: mostly cyan, with blue text and the red swap drive line.
import -window "$frame" "$E2E_TMP/strip.png"
convert "$E2E_TMP/strip.png" -format %c histogram:info:- >"$E2E_TMP/colours.txt"
count() { awk -v c="$1" 'index($0, c) { gsub(":", "", $1); n += $1 } END { print n + 0 }' "$E2E_TMP/colours.txt"; }
cyan=$(count "#00FFFF")
blue=$(count "#0000FF")
red=$(count "#FF0000")
echo "pixels: cyan $cyan, blue $blue, red $red of $((w * h))"
[ "$cyan" -gt $((w * h / 2)) ] || fail "the background is not cyan"
[ "$blue" -gt 20 ] || fail "no blue text"
[ "$red" -gt 20 ] || fail "no red swap drive line"
[ -n "${VELTRIX_E2E_SHOTS:-}" ] && cp "$E2E_TMP/strip.png" "$VELTRIX_E2E_SHOTS/display.png"

kill $pid
echo PASS
