#!/usr/bin/env bash
# The process list on a real X server with a window manager: two xmessage
# windows (which set no _NET_WM_PID of their own: their processes come from
# the X server, also for the one made to claim the other's) and the probe's
# own window appear with their pids and executables; "Switch to" activates
# the chosen one; Kill with Yes ends the child chosen, and only it. Without
# a window manager the list holds the program's own frames.
. "$(dirname "$0")/lib.sh"
start_display
bin=$1
log=$E2E_TMP/probe.log

xmessage -title veltrix-e2e-A "first" >/dev/null 2>&1 &
a=$!
E2E_PIDS+=($a)
xmessage -title veltrix-e2e-B "second" >/dev/null 2>&1 &
b=$!
E2E_PIDS+=($b)
named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }
managed() { xprop -root _NET_CLIENT_LIST | grep -q "$(printf '0x%x' "$(named "$1")")"; }
wait_for 20 managed veltrix-e2e-A || fail "the first xmessage window did not appear"
wait_for 20 managed veltrix-e2e-B || fail "the second xmessage window did not appear"
win_a=$(named veltrix-e2e-A)
# A window that claims another's process: the X server's word goes.
xprop -id "$(named veltrix-e2e-B)" -f _NET_WM_PID 32c -set _NET_WM_PID $a

"$bin/proclist_probe" >"$log" 2>"$E2E_TMP/probe.err" &
probe=$!
E2E_PIDS+=($probe)

expect() { wait_for 20 grep -qx -- "$1" "$log" || { cat "$log" >&2; fail "never saw: $1"; }; }
# The entry of a title in the n-th opening: "index|pid|executable".
entry() {
  awk -v n="$1" -v t="$2" -F'|' '
    /^OPEN / { split($0, w, " "); open = (w[2] == n) }
    open && $1 ~ /^ENTRY / && $2 == t { sub(/^ENTRY /, "", $1); print $1 "|" $3 "|" $4; exit }' "$log"
}
control() { awk -v id="$1" '$1 == "CONTROL" && $2 == id { x = $3; y = $4 } END { print x, y }' "$log"; }
dialog_window() { xdotool search --all --onlyvisible --pid $probe --name '^Veltrix v1\.41 $' 2>/dev/null | head -n 1; }
# click_control <id>: a real click on a control of the dialog up now.
click_control() {
  local x y height dialog
  dialog=$(dialog_window)
  read -r x y < <(control "$1")
  height=$(xwininfo -id "$dialog" | awk '/Height:/{print $2}')
  xdotool mousemove --window "$dialog" "$x" $((height - 1 - y)) click 1
}
# choose <opening> <title>: selects the entry with the keyboard, as a user would.
choose() {
  local index
  index=$(entry "$1" "$2" | cut -d'|' -f1)
  [ -n "$index" ] || { cat "$log" >&2; fail "no entry for $2 in opening $1"; }
  click_control 476
  expect "SELECTION 0"
  local i
  for ((i = 0; i < index; i++)); do xdotool key Down; done
  expect "SELECTION $index"
}

# --- The first opening: what it lists, then Switch to.
expect "OPEN 1"
expect_entry() {
  local got
  got=$(entry "$1" "$2")
  [ "$got" = "$3" ] || { cat "$log" >&2; fail "entry $2 shows \"$got\", not \"$3\""; }
}
xmessage_exe=$(readlink /proc/$a/exe)
expect_entry 1 veltrix-e2e-A "$(entry 1 veltrix-e2e-A | cut -d'|' -f1)|$a|$xmessage_exe"
expect_entry 1 veltrix-e2e-B "$(entry 1 veltrix-e2e-B | cut -d'|' -f1)|$b|$xmessage_exe"
expect_entry 1 "Process list probe" \
  "$(entry 1 "Process list probe" | cut -d'|' -f1)|$probe|$(readlink /proc/$probe/exe)"
echo "listed: $(grep '^ENTRY' "$log" | tr '\n' ' ')"

wait_for 10 dialog_window || fail "the dialog is not on the screen"
choose 1 veltrix-e2e-A
click_control 950
expect "CLOSED 1"
active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p'; }
is_active_a() { [ "$(($(active)))" -eq "$win_a" ]; }
wait_for 10 is_active_a || fail "Switch to did not activate veltrix-e2e-A (active: $(active))"

# --- The second opening: Kill on the second window, answered Yes with Enter.
kill -USR1 $probe
expect "OPEN 2"
wait_for 10 dialog_window || fail "the second dialog is not on the screen"
dialog=$(dialog_window)
choose 2 veltrix-e2e-B
click_control 951
confirmation() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid $probe --name '^Veltrix v1\.41 $' 2>/dev/null); do
    [ "$id" != "$dialog" ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_for 10 confirmation || fail "no confirmation came"
xdotool windowactivate --sync "$(confirmation)" key Return
expect "CLOSED 2"

# Ended (a zombie until reaped here, or gone), by SIGTERM; nothing else was.
ended() { [ ! -e /proc/$1/stat ] || [ "$(awk '{print $3}' /proc/$1/stat)" = Z ]; }
wait_for 10 ended $b || fail "the chosen xmessage still runs"
rc=0
wait $b || rc=$?
[ $rc -eq 143 ] || fail "the chosen xmessage ended with $rc, not by SIGTERM"
ended $a && fail "the other xmessage ended too"
kill -0 $probe || fail "the probe ended"

# --- Without a window manager (its check window gone, its properties left
# on the root): the list holds the program's own frames only.
kill "${E2E_PIDS[1]}" # openbox, started second
wm_gone() { ! xwininfo -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*# //p')" >/dev/null 2>&1; }
wait_for 10 wm_gone || fail "the window manager did not end"
kill -USR1 $probe
expect "OPEN 3"
[ "$(awk '/^OPEN 3/{open=1; next} open && /^ENTRY/' "$log")" = "ENTRY 0|Process list probe|$probe|$(readlink /proc/$probe/exe)" ] ||
  { cat "$log" >&2; fail "without a window manager the list is not the probe's own frame"; }
wait_for 10 dialog_window || fail "the third dialog is not on the screen"
click_control 1
expect "CLOSED 3"
echo PASS
