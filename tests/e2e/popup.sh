#!/usr/bin/env bash
# Real mouse and keyboard on a real X server, through a small program that
# handles them as the main window does: the right button opens the popup
# menu, a no-dismiss item keeps it open and toggles its check mark, Esc
# closes it, a double click arrives as such, keys and accelerators reach the
# window, a drag moves the strip and never off the screen, and a strip that
# another window covers completely is raised without taking the focus.
. "$(dirname "$0")/lib.sh"
start_display
bin=$1
log=$E2E_TMP/probe.log

"$bin/input_probe" >"$log" 2>"$E2E_TMP/probe.err" &
probe=$!
E2E_PIDS+=($probe)
wait_for 20 window_named $probe "Input probe" || fail "the probe's window did not appear"
strip=$(window_named $probe "Input probe")

# pointer_to <x> <y> [more xdotool commands]: moves the pointer there first.
# (xdotool's --sync waits for a motion, which never comes when the pointer
# is there already.)
pointer_to() { xdotool mousemove "$1" "$2"; sleep 0.1; shift 2; [ $# -eq 0 ] || xdotool "$@"; }
# expect <text>: waits for a line of the probe's log.
expect() { wait_for 10 grep -qx -- "$1" "$log" || { cat "$log" >&2; fail "never saw: $1"; }; }
# count <text>: how often a line came.
count() { grep -cx -- "$1" "$log" || true; }
# Visible windows of the probe (its strip, and the menus while they are up).
shown() { xdotool search --onlyvisible --pid $probe 2>/dev/null | wc -l; }
geometry() { xdotool getwindowgeometry --shell "$strip" | grep -E '^(X|Y)=' | tr '\n' ' '; }

# The strip sits at (300, 300) from the bottom left: (300, 428) from the top.
wait_for 10 sh -c "xdotool getwindowgeometry --shell $strip | grep -q '^Y=428'" ||
  fail "the strip is not where it was put: $(geometry)"

# Right click: the menu opens at the pointer, the owner is told.
pointer_to 320 448 click 3
expect "BUTTON2DOWN 19 18"
expect "INITMENU 32773"
wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --pid $probe | wc -l) -ge 2 ]" ||
  fail "no menu on the screen"

# Mnemonics: Options, Position, then Float on top, which stays open.
xdotool key o
expect "INITMENU 272"
xdotool key p
expect "INITMENU 127"
open=$(shown)
xdotool key f
expect "COMMAND 273 2"
expect "CHECKED 273 1"
sleep 0.5
[ "$(shown)" -eq "$open" ] || fail "the menu closed on a no-dismiss item"
[ "$(count "MENUEND 32773")" -eq 0 ] || fail "the menu ended on a no-dismiss item"
xdotool key f
expect "CHECKED 273 0"

# Esc closes one level at a time, the popup last.
xdotool key Escape
expect "MENUEND 127"
xdotool key Escape Escape
expect "MENUEND 32773"
wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --pid $probe | wc -l) -eq 1 ]" ||
  fail "the menu stayed on the screen"

# A double click: its second press arrives as a double click.
pointer_to 330 445 click --repeat 2 --delay 60 1
expect "BUTTON1DBLCLK"

# Keys reach the strip with their releases; an accelerator becomes a command.
xdotool key a
expect "CHAR 0x0005 97 0"
expect "CHAR 0x0045 97 0 up"
xdotool key ctrl+s
expect "COMMAND 381 3"
[ "$(grep -c '^CHAR .* 115 ' "$log")" -eq 0 ] || fail "the accelerator's key reached the window too"

# A window over half of the strip leaves it where it is...
"$bin/input_probe" --cover 250 250 400 70 >"$E2E_TMP/half.log" 2>&1 &
half=$!
E2E_PIDS+=($half)
wait_for 20 window_named $half "Cover" || fail "the half cover did not appear"
sleep 2
[ "$(count COVERED)" -eq 0 ] || fail "a partly covered strip counted as covered"
kill $half

# ...one over all of it: the strip is raised, and the cover keeps the focus.
"$bin/input_probe" --cover 250 250 400 200 >"$E2E_TMP/cover.log" 2>&1 &
cover=$!
E2E_PIDS+=($cover)
wait_for 20 window_named $cover "Cover" || fail "the cover did not appear"
coverwin=$(window_named $cover "Cover")
expect "COVERED"
sleep 1
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ',')
above=no
for id in $stacking; do
  [ $((id)) -eq $((coverwin)) ] && above=no
  [ $((id)) -eq $((strip)) ] && above=yes
done
[ $above = yes ] || fail "the covered strip was not raised: $stacking"
active=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')
[ $((active)) -eq $((coverwin)) ] || fail "raising took the focus: active $active, cover $coverwin"
[ "$(count COVERED)" -le 2 ] || fail "the strip was raised over and over"
kill $cover

# A drag moves the strip with the pointer...
pointer_to 320 448 mousedown 1
for x in 340 370 400 420; do pointer_to $x 448; sleep 0.05; done
xdotool mouseup 1
expect "TRACKED 400 300"
wait_for 10 sh -c "xdotool getwindowgeometry --shell $strip | grep -q '^X=400'" ||
  fail "the strip did not follow the pointer: $(geometry)"

# ...and never beyond the screen's edges.
pointer_to 420 448 mousedown 1
for x in 600 800 1000 1023; do pointer_to $x 5; sleep 0.05; done
xdotool mouseup 1
expect "TRACKED 864 728"
wait_for 10 sh -c "xdotool getwindowgeometry --shell $strip | grep -q '^Y=0'" ||
  fail "the strip left the screen: $(geometry)"
xdotool getwindowgeometry --shell "$strip" | grep -q '^X=864' || fail "the strip left the screen: $(geometry)"

kill $probe

# The same with the real program: its popup menu, a no-dismiss option that
# the profile keeps, a double click that switches the display, drags.
make_home
vbin=$(install_program "$bin")
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nStartMaximized=0\nFloatOnTop=0\nLeftBottomX=400\nLeftBottomY=300\n' \
  >"$vbin/Veltrix3.INI"
"$vbin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the main window did not appear"
main=$(main_frame_of $pid)
menus() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$((main))" | wc -l; }
place() { xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }

# Right clicks before the first sample do nothing; one after it opens the menu.
# (The strip settles where its first paints put it: read its place each time.)
opened() { read -r x y w h < <(place); pointer_to $((x + 5)) $((y + 5)) click 3; sleep 0.3; [ "$(menus)" -ge 1 ]; }
wait_for 20 opened || fail "a right click opened no popup menu"
xdotool key o p
sleep 0.3
open=$(menus)
[ "$open" -ge 3 ] || fail "Options and Position did not open ($open menus)"
xdotool key f
sleep 0.5
[ "$(menus)" -eq "$open" ] || fail "Float on top closed the menu"
xdotool key Escape Escape Escape
wait_for 10 sh -c "[ \$(xdotool search --onlyvisible --pid $pid | grep -vx $((main)) | wc -l) -eq 0 ]" ||
  fail "Esc left the menu open"

# A double click switches to the maximized display: the strip grows.
read -r x y w h < <(place)
pointer_to $((x + 5)) $((y + 5)) click --repeat 2 --delay 60 1
taller() { read -r _ _ _ nh < <(place); [ "$nh" -gt "$h" ]; }
wait_for 10 taller || fail "a double click did not switch the display ($(place))"

# A drag moves it by as much as the pointer moved...
read -r x y w h < <(place)
# (On a loaded machine the pointer's motions arrive late: the button goes
# up only once the strip has followed them.)
pointer_to $((x + 5)) $((y + 5)) mousedown 1
for d in 20 40 60 80; do pointer_to $((x + 5 + d)) $((y + 5)); sleep 0.05; done
moved() { read -r nx _ _ _ < <(place); [ "$nx" -eq $((x + 80)) ]; }
wait_for 10 moved || fail "the strip did not follow the drag from $x ($(place))"
xdotool mouseup 1
sleep 0.3
moved || fail "the strip did not stay where the drag ended ($(place))"
# ...and beyond the top right corner it stays on the screen.
read -r x y w h < <(place)
pointer_to $((x + 5)) $((y + 5)) mousedown 1
for p in 300 600 900 1023; do pointer_to $p 0; sleep 0.05; done
in_corner() { read -r nx ny nw _ < <(place); [ "$ny" -eq 0 ] && [ $((nx + nw)) -eq 1024 ]; }
wait_for 10 in_corner || fail "the strip left the screen: $(place)"
xdotool mouseup 1
sleep 0.3
in_corner || fail "the strip left the screen after the release: $(place)"

# Switched to from another window, the strip gives the activation straight back.
"$bin/input_probe" --cover 600 100 300 200 >"$E2E_TMP/other.log" 2>&1 &
other=$!
E2E_PIDS+=($other)
wait_for 20 window_named $other "Cover" || fail "the other window did not appear"
otherwin=$(window_named $other "Cover")
active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
wait_for 10 sh -c "[ \$((\$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'))) -eq $((otherwin)) ]" ||
  fail "the other window did not become active"
# (The strip's own last double click left it ignoring one focus gain: the
# first switch may keep it.)
wmctrl -i -a "$main"
sleep 1
wmctrl -i -a "$otherwin"
sleep 0.5
wmctrl -i -a "$main"
sleep 1.5
[ $(($(active))) -eq $((otherwin)) ] || fail "the strip kept the activation: $(active)"
kill $other

wmctrl -i -c "$main"
wait_for 20 sh -c "! kill -0 $pid" || fail "the program did not close"
grep -q '^FloatOnTop=1' "$vbin/Veltrix3.INI" || fail "Float on top was not switched on: $(grep FloatOnTop "$vbin/Veltrix3.INI")"
echo PASS
