#!/usr/bin/env bash
# The kill -9 race: the program is asked to end (SIGTERM) and killed with
# SIGKILL a random few milliseconds later, so that some kills land in the
# middle of the exit save. After every trial the profile must be whole
# (the old one or the new one, never a mix or a cut), and temporaries of
# killed saves must not pile up.
#   scripts/kill_race.sh [trials] [build/bin] [most milliseconds to the kill]
set -euo pipefail
trials=${1:-300}
bin=${2:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
spread=${3:-40}
tmp=$(mktemp -d /tmp/veltrix-race.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/drive/SWAP" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
cp "$bin/Veltrix3" "$bin"/lib*.so "$tmp/bin/"
printf 'SWAPPATH=S:\\SWAP\r\n' >"$tmp/drive/CONFIG.SYS"
head -c 4096 /dev/zero >"$tmp/drive/SWAP/SWAPPER.DAT"
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\n' >"$tmp/bin/Veltrix3.INI"
export QT_QPA_PLATFORM=offscreen VELTRIX_DRIVES="C=/;S=$tmp/drive"
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
cp "$tmp/bin/Veltrix3.INI" "$tmp/first.ini"
# Whole: the hand-written first one (no save has finished yet), or a saved one
# with its last key.
whole() {
  cmp -s "$1" "$tmp/first.ini" ||
    { grep -q '^NoINIFile=0$' "$1" && grep -q '^\[Alarm\]$' "$1" && grep -q '^Text=' "$1"; }
}
killed=0 broken=0 most=0 hits=0
for ((i = 1; i <= trials; i++)); do
  before=$(cd "$tmp/bin" && ls -A | grep '^\.Veltrix3\.INI\.' || true)
  "$tmp/bin/Veltrix3" "S:\\CONFIG.SYS" >/dev/null 2>&1 &
  pid=$!
  sleep 0.$((RANDOM % 3 + 2))
  kill -TERM $pid 2>/dev/null || true
  sleep "$(printf '0.%03d' $((RANDOM % spread)))"
  kill -KILL $pid 2>/dev/null || true
  rc=0; wait $pid 2>/dev/null || rc=$?
  [ $rc -eq 137 ] && killed=$((killed + 1))
  if ! whole "$tmp/bin/Veltrix3.INI"; then
    broken=$((broken + 1)); echo "trial $i: the profile is not whole" >&2
  fi
  after=$(cd "$tmp/bin" && ls -A | grep '^\.Veltrix3\.INI\.' || true)
  left=$(printf '%s' "$after" | grep -c . || true)
  [ "$left" -gt "$most" ] && most=$left
  # A temporary that was not there before: this kill came inside the save.
  [ -n "$(comm -13 <(printf '%s\n' "$before" | sort) <(printf '%s\n' "$after" | sort) | grep .)" ] &&
    hits=$((hits + 1))
done
left=$(find "$tmp/bin" -maxdepth 1 -name '.Veltrix3.INI.*' | wc -l)
echo "$trials trials: $killed ended by SIGKILL, $hits of them inside the save (a temporary" \
     "left behind), $broken profiles not whole; temporaries left at the end: $left (most at" \
     "any time: $most)"
