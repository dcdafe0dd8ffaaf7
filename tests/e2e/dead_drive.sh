#!/usr/bin/env bash
# A drive on a file system that stops answering (a dead network share): the
# window keeps going, and when the session ends the program saves its
# settings and gives up the one-copy guard at once, even though one of its
# workers stays stuck in the kernel until the file system comes back. A new
# copy starts meanwhile.
. "$(dirname "$0")/lib.sh"

mnt=$E2E_TMP/hung
mkdir -p "$mnt"
"$1/hung_fuse" "$mnt" >"$E2E_TMP/fuse.log" 2>"$E2E_TMP/fuse.err" &
fuse=$!
# The file system goes first at the end: nothing may be left waiting on it.
trap 'kill $fuse 2>/dev/null || true; wait $fuse 2>/dev/null || true; umount -l "$mnt" 2>/dev/null || true; e2e_cleanup' EXIT
wait_for 10 grep -q ready "$E2E_TMP/fuse.log" || {
  wait $fuse; rc=$?
  [ $rc -eq 77 ] && { echo "SKIP: cannot mount a FUSE file system here"; exit 77; }
  fail "the FUSE file system did not start ($rc)"
}

start_display
make_home
export VELTRIX_DRIVES="C=/;S=$E2E_TMP/drive;N=$mnt"
bin=$(install_program "$1")
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nStartMaximized=1\nLeftBottomX=400\nLeftBottomY=300\n' >"$bin/Veltrix3.INI"

"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/first.log" 2>&1 &
first=$!
E2E_PIDS+=($first)
wait_for 20 main_frame_of $first || fail "the main window did not appear"
# The drive scan asks N: on a worker, which the file system holds.
wait_for 20 grep -q "holding request" "$E2E_TMP/fuse.err" || fail "nothing asked the dead drive"
sleep 1
kill -0 $first || fail "the program ended by itself"

kill -TERM $first
main_thread_gone() { ! grep -q '^State:.*[RSD] ' /proc/$first/status 2>/dev/null; }
wait_for 20 main_thread_gone || fail "SIGTERM did not end the program's main thread"
grep -q '^NoINIFile=0' "$bin/Veltrix3.INI" || fail "the settings were not saved"
grep -q '^StartMaximized=1' "$bin/Veltrix3.INI" || fail "the settings were not saved whole"

# The guard is free although the old process is not gone yet: a new copy
# starts without the "Another copy" box.
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/second.log" 2>&1 &
second=$!
E2E_PIDS+=($second)
wait_for 20 main_frame_of $second || fail "a new copy did not start while the old one waits for the drive"
if window_named $second "Veltrix v1.41 " >/dev/null && ! main_frame_of $second >/dev/null; then
  fail "the new copy found the guard still held"
fi
kill -TERM $second
wait_for 20 sh -c "! kill -0 $second" || fail "the new copy did not end"

# The file system comes back (here: its server ends): the old process ends
# with the exit code it had chosen.
kill $fuse; wait $fuse 2>/dev/null || true
wait_for 20 sh -c "! kill -0 $first" || fail "the old process did not end once the drive answered"
rc=0; wait $first || rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo PASS
