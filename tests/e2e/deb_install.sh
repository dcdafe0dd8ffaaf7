#!/usr/bin/env bash
# The Debian package as an administrator installs it: cpack builds it from
# this build (stripping the package's binaries, not the build's), it has no
# maintainer scripts, apt-get installs it, /usr/bin/Veltrix3 answers
# --version, the manual page is gzipped as Debian ships it and the copyright
# and changelog are there, the desktop entry's command starts the installed
# program and it shows its strip, and apt-get remove takes away everything
# the package brought, leaving dpkg nothing to purge.
# Root and apt only (a CI machine); a veltrix installed before is left
# alone and the run skipped.
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
for tool in apt-get dpkg dpkg-query cpack readelf; do
  command -v $tool >/dev/null || { echo "SKIP: no $tool here"; exit 77; }
done
if dpkg-query -W -f='${Status}' veltrix 2>/dev/null | grep -q ' installed$'; then
  echo "SKIP: a veltrix package is installed already"
  exit 77
fi

build=$(cd "$1/.." && pwd)
binaries=("$1/Veltrix3" "$1"/lib*.so)
before=$(md5sum "${binaries[@]}")
(cd "$build" && cpack -G DEB -B "$E2E_TMP/pkg") >"$E2E_TMP/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -5 "$E2E_TMP/cpack.log")"
[ "$(md5sum "${binaries[@]}")" = "$before" ] || fail "cpack changed the build's binaries"
deb=$(ls "$E2E_TMP"/pkg/veltrix_*.deb)
version=$(dpkg-deb -f "$deb" Version)
# Only the control file and the sums: the libraries are private, so no
# ldconfig scripts (a postrm would keep the package in dpkg's records).
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep . | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "the package's control files are: $control"

# What the package holds, and which of its directories other packages
# own (those stay).
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\.||; s|/$||' | grep . >"$E2E_TMP/files.txt"
while read -r path; do
  [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && echo "$path"
done <"$E2E_TMP/files.txt" >"$E2E_TMP/shared.txt"

installed=no
deb_cleanup() {
  e2e_cleanup
  [ $installed = no ] || apt-get remove -y veltrix >/dev/null 2>&1 || echo "apt-get remove veltrix failed" >&2
  # Nothing of it stays in dpkg's records either.
  dpkg --purge veltrix >/dev/null 2>&1 || true
}
trap deb_cleanup EXIT
installed=yes
apt-get install -y "$deb" >"$E2E_TMP/apt.log" 2>&1 || fail "apt-get install failed: $(tail -5 "$E2E_TMP/apt.log")"
echo "installed $(basename "$deb"): $(wc -l <"$E2E_TMP/files.txt") paths"

[ "$(/usr/bin/Veltrix3 --version)" = "Veltrix v1.41 " ] || fail "/usr/bin/Veltrix3 --version does not answer: $(/usr/bin/Veltrix3 --version 2>&1)"
for elf in /usr/lib/veltrix/Veltrix3 /usr/lib/veltrix/*.so; do
  sections=$(readelf -SW "$elf")
  ! grep -qE ' \.(symtab|debug_info|comment) ' <<<"$sections" || fail "$elf is not stripped"
done
# The manual page gzipped with neither name nor time (flags and mtime 0).
page=/usr/share/man/man1/Veltrix3.1.gz
[ "$(od -An -tu1 -j3 -N5 "$page" | tr -s ' ')" = " 0 0 0 0 0" ] || fail "$page is not gzipped with -n"
case "$(zcat "$page" | sed -n 1p)" in .TH\ VELTRIX3\ 1\ *) ;; *) fail "$page is not the manual page" ;; esac
doc=/usr/share/doc/veltrix
grep -q '^Copyright: .*Veltrix' $doc/copyright || fail "no copyright notice in $doc"
case "$(zcat $doc/changelog.gz | sed -n 1p)" in "veltrix ($version) "*) ;; *) fail "$doc/changelog.gz is not the changelog of $version" ;; esac

# The desktop entry's command, as a launcher runs it: field codes left out,
# the system's PATH, a fresh account.
entry=/usr/share/applications/veltrix.desktop
command=$(sed -n 's/^Exec=//p' "$entry" | sed 's/ *%[fFuUdDnNickvm]//g')
[ -n "$command" ] || fail "the desktop entry has no Exec line"
start_display
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset VELTRIX_DRIVES DPATH LD_LIBRARY_PATH
(cd "$HOME" && PATH=/usr/local/bin:/usr/bin:/bin exec sh -c "exec $command") >"$E2E_TMP/veltrix.log" 2>&1 &
pid=$!
E2E_PIDS+=($pid)
wait_for 20 main_frame_of $pid || fail "\"$command\" showed no strip"
[ "$(readlink /proc/$pid/exe)" = /usr/lib/veltrix/Veltrix3 ] || fail "\"$command\" started $(readlink /proc/$pid/exe)"
kill -TERM $pid
wait_for 20 sh -c "! kill -0 $pid" || fail "the installed program did not end on SIGTERM"
# Its settings and CONFIG.SYS are the account's, even for root.
[ -f "$XDG_CONFIG_HOME/veltrix/Veltrix3.INI" ] || fail "the settings were not saved in the account's configuration"
[ -f "$XDG_CONFIG_HOME/veltrix/CONFIG.SYS" ] || fail "no CONFIG.SYS was made for the account"

apt-get remove -y veltrix >"$E2E_TMP/remove.log" 2>&1 || fail "apt-get remove failed: $(tail -5 "$E2E_TMP/remove.log")"
installed=no
# Gone from dpkg's records too: nothing for a purge to do.
status=$(dpkg-query -W -f='${Status}' veltrix 2>/dev/null || true)
[ -z "$status" ] || [ "${status##* }" = not-installed ] || fail "after apt-get remove the package is $status"
info=$(ls /var/lib/dpkg/info/veltrix.* 2>/dev/null || true)
[ -z "$info" ] || fail "dpkg still keeps $info"
# Nothing of the package is left, and no directory it made (a file the
# program wrote in one would keep it).
left=()
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  [ -d "$path" ] && ! [ -L "$path" ] && grep -qx -- "$path" "$E2E_TMP/shared.txt" && continue
  left+=("$path")
done <"$E2E_TMP/files.txt"
[ ${#left[@]} -eq 0 ] || fail "apt-get remove left: ${left[*]} $(ls -A /usr/lib/veltrix 2>/dev/null)"
echo PASS
