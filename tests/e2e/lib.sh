# Shared by the end-to-end scripts: an Xvfb display with openbox, a private
# home for the program's files, and helpers to find and drive its windows.
# Everything started here is ended by the exit trap.

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d /tmp/veltrix-e2e.XXXXXX)

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# On failure the logs of everything started here are shown too: a CI run
# leaves nothing else behind.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    echo "--- the window manager's clients, and the screen's windows" >&2
    xprop -root _NET_CLIENT_LIST _NET_ACTIVE_WINDOW >&2 2>/dev/null || true
    xwininfo -root -children 2>/dev/null | grep -v " 1x1+" | tail -n 20 >&2 || true
  fi
  local f
  for f in "$E2E_TMP"/*.log "$E2E_TMP"/*.err; do
    [ -s "$f" ] || continue
    echo "--- $(basename "$f") (last lines)" >&2
    tail -n 20 "$f" >&2
  done
  exit 1
}

# wait_for <seconds> <command...>: retries the command until it succeeds.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

start_display() {
  # Xvfb picks a free display itself and tells it through a pipe, so that
  # runs in parallel never race for one.
  exec {fd}<> <(:)
  # -noreset: without it the server starts over whenever its last client
  # leaves (the readiness probe below), and refuses whoever connects in
  # that moment (the window manager, the program).
  Xvfb -displayfd "$fd" -noreset -screen 0 1024x768x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_XVFB=$!
  E2E_PIDS+=($E2E_XVFB)
  local n
  read -r -t 30 -u "$fd" n || fail "Xvfb did not start"
  exec {fd}>&-
  export DISPLAY=:$n
  wait_for 30 xdpyinfo || fail "Xvfb on :$n does not answer"
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# A home of its own: configuration, run-time directory (the one-copy guard)
# and a drive S: holding CONFIG.SYS and SWAP/SWAPPER.DAT.
make_home() {
  export XDG_CONFIG_HOME=$E2E_TMP/config XDG_RUNTIME_DIR=$E2E_TMP/run
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$E2E_TMP/drive/SWAP"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf 'SWAPPATH=S:\\SWAP 2048 4096\r\n' >"$E2E_TMP/drive/CONFIG.SYS"
  head -c 65536 /dev/zero >"$E2E_TMP/drive/SWAP/SWAPPER.DAT"
  export VELTRIX_DRIVES="C=/;S=$E2E_TMP/drive"
}

# A private copy of the program, so that the profile it keeps beside itself
# (Veltrix3.INI) is this run's own. The modules loaded on demand come along
# only when named (install_program BIN libveltlog.so): without them the
# program runs as it does where they are not installed.
install_program() {
  local from=$1 module
  shift
  mkdir -p "$E2E_TMP/bin"
  cp "$from/Veltrix3" "$from/libveltrix_platform.so" "$E2E_TMP/bin/"
  [ -f "$from/Veltrix.HLP" ] && cp "$from/Veltrix.HLP" "$E2E_TMP/bin/"
  for module in "$@"; do cp "$from/$module" "$E2E_TMP/bin/"; done
  echo "$E2E_TMP/bin"
}

# The managed windows of a process, from the window manager's task list.
windows_of_pid() {
  local pid=$1 id
  for id in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ','); do
    xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" && echo "$id"
  done
  return 0
}

window_name() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = //p'; }

# The first managed window of a process whose name is exactly the given text.
window_named() {
  local pid=$1 name=$2 id
  for id in $(windows_of_pid "$pid"); do
    [ "$(window_name "$id")" = "\"$name\"" ] && { echo "$id"; return 0; }
  done
  return 1
}

# The main strip of a process: its undecorated window with the product title.
main_frame_of() {
  local pid=$1 id
  for id in $(windows_of_pid "$pid"); do
    [ "$(window_name "$id")" = '"Veltrix v1.41 "' ] || continue
    xprop -id "$id" _MOTIF_WM_HINTS | grep -q '= 0x[23], 0x[0-9a-f]*, 0x0,' && { echo "$id"; return 0; }
  done
  return 1
}

# The logging window of a process. Its title is the frame's, "Veltrix v1.41
#  - Logging", until the first paint shows which lines are in view.
logging_window_of() {
  local pid=$1 id
  for id in $(windows_of_pid "$pid"); do
    window_name "$id" | grep -q '^"Veltrix v1.41  - Logging' && { echo "$id"; return 0; }
  done
  return 1
}

# The help window of a process: its one normal window besides the strip $2.
help_window_of() {
  local pid=$1 strip=$2 id
  for id in $(windows_of_pid "$pid"); do
    [ "$id" = "$strip" ] && continue
    xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q NORMAL && { echo "$id"; return 0; }
  done
  return 1
}

# A right click just inside the top left corner of a window.
right_click_on() {
  local x y
  read -r x y < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  xdotool mousemove $((x + 5)) $((y + 5))
  sleep 0.1
  xdotool click 3
  sleep 0.3
}

# Says "0" to the first-start help panel: the profile already knows it.
skip_whats_new() {
  printf '[VeltrixV3]\nWhatsNew1.40=0\n' >"$1/Veltrix3.INI"
}
