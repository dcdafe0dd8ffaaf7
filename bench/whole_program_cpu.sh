#!/usr/bin/env bash
# The whole program's CPU at a 1 s refresh with everything shown, next to
# conky showing similar content on the same Xvfb display over the same
# seconds. Needs perf and conky (apt-get install linux-perf conky-std); not
# part of ./bench.sh. Usage: bench/whole_program_cpu.sh [build/bin] [seconds] [warm-up]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib.sh"
bin_dir=${1:-$here/../build/bin}
seconds=${2:-40}
warm=${3:-20}
command -v perf >/dev/null || fail "perf is needed"

start_display
make_home
bin=$(install_program "$bin_dir")
printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nRefreshTime=1000\nTimeWithSeconds=1\nStartMaximized=1\nElapsedTime=1\nProcesses=1\nSWAPPER.DAT size=1\nVolumeLabel=1\nVolumeLabelLower=0\nDrive Size=1\nLoggingWindow=0\n' >"$bin/Veltrix3.INI"
"$bin/Veltrix3" "S:\\CONFIG.SYS" >"$E2E_TMP/veltrix.log" 2>&1 &
veltrix=$!
E2E_PIDS+=($veltrix)

conky=
if command -v conky >/dev/null; then
  cat >"$E2E_TMP/conky.conf" <<CONF
conky.config = {
    update_interval = 1, out_to_x = true, own_window = true, own_window_type = 'normal',
    double_buffer = true, use_xft = true, font = 'Nimbus Sans:size=8',
    alignment = 'bottom_right', background = false,
    own_window_colour = '00ffff', default_color = '0000ff',
}
conky.text = [[
Swap  \${fs_free $E2E_TMP/drive} Free  \${time %H:%M:%S}
\${time %a %b %d %Y}
Elapsed: \${uptime}
Process: \${processes} Threads: \${threads}
C: \${fs_free /} (\${fs_size /}) \${fs_used_perc /}% \${fs_type /}
S: \${fs_free $E2E_TMP/drive} (\${fs_size $E2E_TMP/drive}) \${fs_used_perc $E2E_TMP/drive}% \${fs_type $E2E_TMP/drive}
]]
CONF
  conky -c "$E2E_TMP/conky.conf" >"$E2E_TMP/conky.log" 2>&1 &
  conky=$!
  E2E_PIDS+=($conky)
fi

sleep "$warm"
kill -0 "$veltrix" || fail "Veltrix3 ended"
measure() { perf stat -e task-clock -p "$1" -o "$2" -- sleep "$seconds" >/dev/null 2>&1; }
measure "$veltrix" "$E2E_TMP/veltrix.perf" &
m=$!
[ -n "$conky" ] && measure "$conky" "$E2E_TMP/conky.perf"
wait "$m"
per_second() { awk -v s="$seconds" '/task-clock/{printf "%.0f", $1 * 1000 / s}' "$1"; }
v=$(per_second "$E2E_TMP/veltrix.perf")
echo "Veltrix3: $v us of CPU per second"
if [ -n "$conky" ]; then
  c=$(per_second "$E2E_TMP/conky.perf")
  echo "conky:    $c us of CPU per second (ratio $(awk -v a="$v" -v b="$c" 'BEGIN{printf "%.2f", a/b}'))"
fi
