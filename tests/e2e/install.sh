#!/usr/bin/env bash
# Installed as a user installs it: into a prefix of its own, with the
# program, its libraries and modules, the help, the desktop entry, icons and
# the manual page in place; the installed program answers --version and,
# started from the prefix's bin/, shows its strip.
. "$(dirname "$0")/lib.sh"

build=$(cd "$1/.." && pwd)
prefix="$E2E_TMP/prefix"
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 || fail "cmake --install failed: $(tail -3 "$E2E_TMP/install.log")"
for f in bin/Veltrix3 lib/veltrix/Veltrix3 lib/veltrix/libveltrix_platform.so \
         lib/veltrix/libveltlog.so lib/veltrix/libtheseus0.so lib/veltrix/Veltrix.HLP \
         share/applications/veltrix.desktop share/veltrix/veltrix.desktop \
         share/icons/hicolor/scalable/apps/veltrix.svg share/icons/hicolor/48x48/apps/veltrix.png \
         share/man/man1/Veltrix3.1; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ "$("$prefix/bin/Veltrix3" --version)" = "Veltrix v1.41 " ] || fail "--version does not answer"
grep -q '^Exec=Veltrix3$' "$prefix/share/applications/veltrix.desktop" || fail "the desktop entry names no program"

start_display
make_home
"$prefix/bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "the installed program showed no strip"
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "the installed program did not end on SIGTERM"
echo PASS
