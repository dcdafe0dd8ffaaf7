#!/usr/bin/env bash
# Memory over a long run: the large form (everything on, 1 s refresh) on an
# Xvfb of its own, its RSS read every 30 s. Passes when RSS stays within
# 0.5 MB of its value at 2 minutes for the rest of the run. Opt-in (it takes
# an hour by default): bench/soak.sh [--minutes N] [--bin DIR] [--wm]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin_dir=$here/../build/bin
minutes=60
wm=0
while [ $# -gt 0 ]; do
  case $1 in
  --minutes) minutes=$2; shift 2 ;;
  --bin) bin_dir=$2; shift 2 ;;
  --wm) wm=1; shift ;;
  *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

PIDS=()
T=$(mktemp -d /tmp/veltrix-soak.XXXXXX)
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$T"
}
trap cleanup EXIT

mkdir -p "$T/config" "$T/run" "$T/drive/SWAP" "$T/bin"
chmod 700 "$T/run"
printf 'SWAPPATH=S:\\SWAP 2048 4096\r\n' >"$T/drive/CONFIG.SYS"
head -c 65536 /dev/zero >"$T/drive/SWAP/SWAPPER.DAT"
cp "$bin_dir/Veltrix3" "$bin_dir/libveltrix_platform.so" "$T/bin/"
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nRefreshTime=1000\nTimeWithSeconds=1\nLoggingWindow=0\nStartMaximized=1\nElapsedTime=1\nProcesses=1\nSWAPPER.DAT size=1\nVolumeLabel=1\nVolumeLabelLower=0\nDrive Size=1\n' >"$T/bin/Veltrix3.INI"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$T/xvfb.log" 2>&1 &
PIDS+=($!)
read -r -t 30 -u "$fd" n || { echo "Xvfb did not start" >&2; exit 1; }
exec {fd}>&-
export DISPLAY=:$n
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
if [ "$wm" = 1 ]; then
  openbox --sm-disable >"$T/openbox.log" 2>&1 &
  PIDS+=($!)
  sleep 1
fi
XDG_CONFIG_HOME=$T/config XDG_RUNTIME_DIR=$T/run VELTRIX_DRIVES="C=/;S=$T/drive" \
  QT_QPA_PLATFORM=xcb "$T/bin/Veltrix3" "S:\\CONFIG.SYS" >"$T/veltrix.log" 2>&1 &
pid=$!
PIDS+=($pid)

echo "Large form, 1 s refresh, $minutes minutes: RSS every 30 s"
printf '%8s %10s %12s\n' "seconds" "RSS kB" "vs 2 min"
at2=
worst=0
for ((s = 30; s <= minutes * 60; s += 30)); do
  sleep 30
  kill -0 "$pid" 2>/dev/null || { echo "Veltrix3 ended" >&2; tail "$T/veltrix.log" >&2; exit 1; }
  rss=$(awk '/^VmRSS:/{print $2}' /proc/$pid/status)
  [ $s -eq 120 ] && at2=$rss
  delta=-
  if [ -n "$at2" ]; then
    delta=$((rss - at2))
    d=${delta#-}
    [ "$d" -gt "$worst" ] && worst=$d
  fi
  printf '%8d %10d %12s\n' "$s" "$rss" "$delta"
done
[ -n "$at2" ] || { echo "the run was shorter than 2 minutes"; exit 0; }
if [ "$worst" -le 512 ]; then
  echo "RSS stayed within $worst kB of its 2-minute value ($at2 kB): flat"
else
  echo "RSS moved $worst kB from its 2-minute value ($at2 kB): more than 512 kB"
  exit 1
fi
