#!/usr/bin/env bash
# The X helper's round trips on a real server: an Xvfb of its own without
# a window manager (the test starts openbox itself when it needs one).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bin_dir=$1
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
E2E_PIDS+=($!)
read -r -t 30 -u "$fd" n || fail "Xvfb did not start"
exec {fd}>&-
export DISPLAY=:$n
wait_for 30 xdpyinfo || fail "Xvfb on :$n does not answer"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
"$bin_dir/pm_x11_stacking_test" >"$E2E_TMP/test.log" 2>&1 || { cat "$E2E_TMP/test.log"; fail "x11 stacking test"; }
cat "$E2E_TMP/test.log"
