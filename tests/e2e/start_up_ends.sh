#!/usr/bin/env bash
# Start-up can always be ended: a CONFIG.SYS that is a FIFO or an endless
# device is refused at once with the "Could not open" box, and a termination
# signal while a start-up box is up (that box, the second copy's) closes the
# box as Cancel would and ends the program with exit code 0.
. "$(dirname "$0")/lib.sh"
start_display
make_home
bin=$(install_program "$1")
mkfifo "$E2E_TMP/drive/FIFO.SYS"

box_of() { window_named "$1" "Veltrix v1.41 "; }
ends_with_0() {
  local pid=$1 what=$2 rc=0
  wait_for 10 sh -c "! kill -0 $pid" || fail "$what: the program did not end"
  wait "$pid" || rc=$?
  [ $rc -eq 0 ] || fail "$what: the program ended with $rc"
}

for config in 'S:\FIFO.SYS' /dev/zero; do
  for signal in TERM HUP; do
    skip_whats_new "$bin"
    "$bin/Veltrix3" "$config" >"$E2E_TMP/veltrix.log" 2>&1 &
    pid=$!
    E2E_PIDS+=($pid)
    wait_for 20 box_of $pid || fail "$config: no box came"
    main_frame_of $pid >/dev/null && fail "$config: the main window showed"
    box=$(box_of $pid)
    # The box is the one a file that cannot be opened gets.
    kill -$signal $pid
    ends_with_0 $pid "SIG$signal at the box for $config"
    grep -q '^NoINIFile=0' "$bin/Veltrix3.INI" || fail "$config: the settings were not saved"
    [ -p "$E2E_TMP/drive/FIFO.SYS" ] || fail "the FIFO was replaced"
    echo "$config, SIG$signal: box $box closed, exit 0"
  done
done

# The second copy's Retry/Cancel box.
skip_whats_new "$bin"
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/first.log" 2>&1 &
first=$!
E2E_PIDS+=($first)
wait_for 20 main_frame_of $first || fail "the main window did not appear"
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/second.log" 2>&1 &
second=$!
E2E_PIDS+=($second)
wait_for 20 box_of $second || fail "the second copy showed no box"
kill -TERM $second
ends_with_0 $second "SIGTERM at the second copy's box"
kill -0 $first || fail "the first copy ended too"

# A FIFO in the profile's place: no profile (the built-in values), no wait.
kill -TERM $first
ends_with_0 $first "the first copy"
rm -f "$bin/Veltrix3.INI"
mkfifo "$bin/Veltrix3.INI"
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/fifo-profile.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "a FIFO as the profile kept the program from starting"
kill -TERM $pid
ends_with_0 $pid "with a FIFO as the profile"
[ -p "$bin/Veltrix3.INI" ] || fail "the FIFO profile was replaced"
echo PASS
