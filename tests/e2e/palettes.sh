#!/usr/bin/env bash
# The real program and its palettes on a real X server: the menu opens the
# colour palette, a swatch dragged onto the strip turns its background that
# colour, with Ctrl held its text; a font dragged from the font palette onto
# the percentage column changes that column's font only; after F3 and a new
# start the colours and the font are still there.
. "$(dirname "$0")/lib.sh"
start_display
make_home
bin=$(install_program "$1")
# One drive line per drive: the letter, then the percentage as the last
# column; the elapsed time ticks every second.
cat >"$bin/Veltrix3.INI" <<'EOF'
[VeltrixV3]
WhatsNew1.40=0
RefreshTime=1000
StartMaximized=1
Drive free space=0
Drive Size=0
Drive Size Mb=0
FileSystem=0
VolumeLabel=0
VolumeLabelLower=0
ShowPercent=1
EOF

# Swatches of the high-resolution palette (first row, by column) and where
# they lie in its window; rows of the font palette.
SWATCH_PURPLE=6 PURPLE="#8000FF"
SWATCH_AMBER=1 AMBER="#FFBF00"
swatch_x() { echo $((6 + $1 * 32 + 14)); }
SWATCH_Y=20
COURIER_ROW=6 # Helv, Helv Bold, Helv Italic, Tms Rmn, Tms Rmn Bold, Tms Rmn Italic, Courier
font_row_y() { echo $((38 + $1 * 18 + 9)); }

start_program() {
  "$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix$1.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  wait_for 20 main_frame_of $pid || fail "the main window did not appear"
  frame=$(main_frame_of $pid)
  tall() { [ "$(geometry "$frame" | cut -d' ' -f4)" -gt 40 ]; }
  wait_for 20 tall || fail "the maximized display did not grow to its drive lines"
  sleep 1
}

# x y w h of a window's inside on the screen.
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
shot() {
  import -window "$frame" "$E2E_TMP/$1.png"
  [ -z "${VELTRIX_E2E_SHOTS:-}" ] || cp "$E2E_TMP/$1.png" "$VELTRIX_E2E_SHOTS/palettes_$1.png"
}
# count <shot> <colour>: pixels of that colour.
count() {
  convert "$E2E_TMP/$1.png" -format %c histogram:info:- |
    awk -v c="$2" 'index($0, c) { gsub(":", "", $1); n += $1 } END { print n + 0 }'
}
# Opens the popup on the strip and walks its mnemonics.
menu() {
  read -r x y w h <<<"$(geometry "$frame")"
  xdotool mousemove $((x + w / 2)) $((y + 5)) sleep 0.2 click 3 sleep 0.5
  local key
  for key in "$@"; do xdotool key "$key" sleep 0.3; done
}
# drag <from x> <from y> <to x> <to y> [ctrl]: presses, moves in steps so
# that the drag starts, and lets go over the target.
drag() {
  local ctrl=${5:-}
  xdotool mousemove "$1" "$2" sleep 0.2
  [ -n "$ctrl" ] && xdotool keydown ctrl
  xdotool mousedown 1 sleep 0.2
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10)) sleep 0.1
  done
  xdotool mousemove "$3" "$4" sleep 0.3 mouseup 1 sleep 0.3
  [ -n "$ctrl" ] && xdotool keyup ctrl
  sleep 1
}
# A palette's window once it is on the screen.
palette_window() {
  for id in $(windows_of_pid "$pid"); do
    [ "$(window_name "$id")" = "\"$1\"" ] || continue
    xwininfo -id "$id" | grep -q "Map State: IsViewable" && { echo "$id"; return 0; }
  done
  return 1
}
profile_value() { sed -n "s/^$1=//p" "$bin/Veltrix3.INI" | tr -d '\r'; }
exit_with_f3() {
  xdotool windowactivate --sync "$frame" sleep 0.3 key F3
  wait_for 20 sh -c "! kill -0 $pid" || fail "F3 did not end the program"
  wait $pid || fail "the program ended with $?"
}

start_program 1

# The colour palette from the background colour's submenu.
menu o a s
wait_for 10 palette_window "Color Palette (High Resolution)" || fail "the colour palette did not open"
palette=$(palette_window "Color Palette (High Resolution)")
read -r px py pw ph <<<"$(geometry "$palette")"
read -r x y w h <<<"$(geometry "$frame")"
echo "palette at $px,$py ${pw}x$ph; strip at $x,$y ${w}x$h"

# A plain drop: the background.
drag $((px + $(swatch_x $SWATCH_PURPLE))) $((py + SWATCH_Y)) $((x + w / 2)) $((y + h / 2))
shot background
purple=$(count background "$PURPLE")
echo "purple pixels after the drop: $purple of $((w * h))"
[ "$purple" -gt $((w * h / 2)) ] || fail "the background did not turn purple"

# With Ctrl: the text, and the background stays.
read -r x y w h <<<"$(geometry "$frame")"
drag $((px + $(swatch_x $SWATCH_AMBER))) $((py + SWATCH_Y)) $((x + w / 2)) $((y + h / 2)) ctrl
shot text
amber=$(count text "$AMBER")
purple=$(count text "$PURPLE")
echo "after the Ctrl drop: amber $amber, purple $purple of $((w * h))"
[ "$amber" -gt 20 ] || fail "the text did not turn amber"
[ "$purple" -gt $((w * h / 2)) ] || fail "the Ctrl drop changed the background"

# The font palette; Courier onto the percentage column: the last column,
# whose text ends furthest right on the lowest drive line.
menu o f s
wait_for 10 palette_window "Font Palette" || fail "the font palette did not open"
fonts=$(palette_window "Font Palette")
read -r fx fy fw fh <<<"$(geometry "$fonts")"
read -r x y w h <<<"$(geometry "$frame")"
shot before_font
row=$((h - 14))
right=$(convert "$E2E_TMP/before_font.png" -crop "$((w - 2))x12+1+$((h - 20))" txt:- |
  awk -v bg="$PURPLE" 'NR > 1 && index($0, bg) == 0 { split($1, a, ","); if (a[1] > x) x = a[1] }
    END { print x + 1 }')
[ "$right" -gt 10 ] || fail "no text on the lowest drive line"
echo "the lowest drive line's text ends at $right"
drag $((fx + 40)) $((fy + $(font_row_y $COURIER_ROW))) $((x + right - 2)) $((y + row))
shot after_font
cmp -s "$E2E_TMP/before_font.png" "$E2E_TMP/after_font.png" && fail "the font drop changed nothing"

exit_with_f3
[ "$(profile_value ColorBackGround)" = $((0x8000FF)) ] || fail "background not saved: $(profile_value ColorBackGround)"
[ "$(profile_value ColorForeGround)" = $((0xFFBF00)) ] || fail "text colour not saved: $(profile_value ColorForeGround)"
[ "$(profile_value 'FontNameSize\[4\]')" = "10.Courier" ] ||
  fail "the percentage column's font: $(profile_value 'FontNameSize\[4\]')"
for slot in 0 1 2 3 5 6 7; do
  echo "slot $slot: $(profile_value "FontNameSize\\[$slot\\]")"
done
[ "$(profile_value 'FontNameSize\[1\]')" = "18.Tms Rmn Bold Italic" ] || fail "the drive letters' font changed"
[ "$(profile_value 'FontNameSize\[0\]')" = "8.Helv" ] || fail "the first line's font changed"

# A new start shows them again.
start_program 2
shot again
read -r x y w h <<<"$(geometry "$frame")"
purple=$(count again "$PURPLE")
amber=$(count again "$AMBER")
echo "after the new start: purple $purple, amber $amber of $((w * h))"
[ "$purple" -gt $((w * h / 2)) ] || fail "the background colour is gone after a new start"
[ "$amber" -gt 20 ] || fail "the text colour is gone after a new start"
exit_with_f3
[ "$(profile_value 'FontNameSize\[4\]')" = "10.Courier" ] || fail "the font is gone after a new start"
echo PASS
