#!/usr/bin/env bash
# What a user pays for the whole program: on-CPU time per second at a 1 s
# refresh, read from /proc/PID/task/*/schedstat over the same seconds for
# every subject, each subject on an X server of its own (Xvfb), without and
# with a window manager (openbox). Subjects:
#   strip   the bare Qt 6 strip (bench/whole/bare_strip.cpp): one line a second
#   small   Veltrix3, one line: swap and free space, time with seconds
#   large   Veltrix3 maximized with everything on (2 drives)
#   conky   conky showing what the large form shows (only when installed;
#           the configuration is written below, and compared without a
#           window manager, where conky draws in its own window)
# Rounds start the subjects in a rotating order, warm up, then measure the
# same window for all; figures are medians over the rounds. RSS is read at
# the end of each round (warm-up + measured seconds: 2 minutes by default).
#
# Usage: bench/whole_program.sh [options]
#   --bin DIR        the build's bin directory (default build/bin)
#   --before DIR     also run the Veltrix3 subjects of another build, named *-before
#   --rounds N       rounds (3)        --seconds S   measured seconds (60)
#   --warm W         warm-up seconds (60)
#   --subjects LIST  comma list of subject:wm (default: all below)
#   --no-startup     skip the start-up probe
# Needs Xvfb and openbox; conky is optional.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin_dir=$here/../build/bin
before_dir=
rounds=3
seconds=60
warm=60
startup=1
subjects="strip:nowm,small:nowm,large:nowm,strip:openbox,small:openbox,large:openbox,conky:nowm"
while [ $# -gt 0 ]; do
  case $1 in
  --bin) bin_dir=$2; shift 2 ;;
  --before) before_dir=$2; shift 2 ;;
  --rounds) rounds=$2; shift 2 ;;
  --seconds) seconds=$2; shift 2 ;;
  --warm) warm=$2; shift 2 ;;
  --subjects) subjects=$2; shift 2 ;;
  --no-startup) startup=0; shift ;;
  *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
bin_dir=$(cd "$bin_dir" && pwd)
[ -n "$before_dir" ] && before_dir=$(cd "$before_dir" && pwd)

PIDS=()
TMP=$(mktemp -d /tmp/veltrix-whole.XXXXXX)
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT
die() { echo "whole_program: $*" >&2; exit 1; }

# Expand the subject list; with --before, every Veltrix3 subject twice.
list=()
IFS=, read -r -a wanted <<<"$subjects"
for s in "${wanted[@]}"; do
  kind=${s%%:*}
  [ "$kind" = conky ] && ! command -v conky >/dev/null && continue
  list+=("$s:now")
  if [ -n "$before_dir" ] && { [ "$kind" = small ] || [ "$kind" = large ]; }; then
    list+=("$s:before")
  fi
done

name_of() { # subject:wm:build -> a readable name
  local kind wm build
  IFS=: read -r kind wm build <<<"$1"
  local n="$kind"
  [ "$wm" = openbox ] && n="$n+openbox"
  [ "$build" = before ] && n="$n (before)"
  echo "$n"
}

# start_x <dir> <wm>: an Xvfb of its own, openbox on it when asked; sets X_DISPLAY.
start_x() {
  local dir=$1 wm=$2 fd n
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  PIDS+=($!)
  read -r -t 30 -u "$fd" n || die "Xvfb did not start"
  exec {fd}>&-
  local end=$((SECONDS + 30))
  until DISPLAY=:$n xdpyinfo >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || die "Xvfb :$n does not answer"; sleep 0.1
  done
  if [ "$wm" = openbox ]; then
    DISPLAY=:$n openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    PIDS+=($!)
    until DISPLAY=:$n xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      [ $SECONDS -lt $end ] || die "openbox did not start"; sleep 0.1
    done
  fi
  X_DISPLAY=:$n
}

veltrix_ini() { # kind
  printf '[VeltrixV3]\nWhatsNew1.40=0\nNoINIFile=0\nRefreshTime=1000\nTimeWithSeconds=1\nLoggingWindow=0\n'
  if [ "$1" = small ]; then
    printf 'StartMaximized=0\nSwapAndFree=1\nDisplayDate=0\n'
  else
    printf 'StartMaximized=1\nElapsedTime=1\nProcesses=1\nSWAPPER.DAT size=1\nVolumeLabel=1\nVolumeLabelLower=0\nDrive Size=1\n'
  fi
}

# The conky configuration that shows what the large form shows, once a
# second, in a window of its own drawn with Xft fonts and double buffered.
conky_conf() { # drive dir
  cat <<CONF
conky.config = {
    update_interval = 1, out_to_x = true, own_window = true, own_window_type = 'normal',
    own_window_hints = 'undecorated,above', double_buffer = true, use_xft = true,
    font = 'Nimbus Sans:size=8', alignment = 'bottom_right', background = false,
    own_window_colour = '00ffff', default_color = '0000ff', total_run_times = 0,
}
conky.text = [[
\${fs_free $1} Free  \${time %H:%M:%S}
\${time %a %b %d %Y}
Swap: \${swap}
Elapsed: \${uptime}
Process: \${processes} Threads: \${threads}
C: \${fs_free /} (\${fs_size /}) \${fs_used_perc /}% \${fs_type /}
S: \${fs_free $1} (\${fs_size $1}) \${fs_used_perc $1}% \${fs_type $1}
]]
CONF
}

# launch <subject> <dir>: sets up and starts one subject; sets LAUNCHED.
launch() {
  local kind wm build dir=$2 display bin
  IFS=: read -r kind wm build <<<"$1"
  mkdir -p "$dir/config" "$dir/run" "$dir/drive/SWAP"
  chmod 700 "$dir/run"
  printf 'SWAPPATH=S:\\SWAP 2048 4096\r\n' >"$dir/drive/CONFIG.SYS"
  head -c 65536 /dev/zero >"$dir/drive/SWAP/SWAPPER.DAT"
  start_x "$dir" "$wm"
  display=$X_DISPLAY
  case $kind in
  strip)
    DISPLAY=$display "$bin_dir/veltrix_bare_strip" >"$dir/out.log" 2>&1 &
    ;;
  conky)
    conky_conf "$dir/drive" >"$dir/conky.conf"
    DISPLAY=$display conky -c "$dir/conky.conf" >"$dir/out.log" 2>&1 &
    ;;
  *)
    local from=$bin_dir
    [ "$build" = before ] && from=$before_dir
    mkdir -p "$dir/bin"
    cp "$from/Veltrix3" "$from/libveltrix_platform.so" "$dir/bin/"
    [ -f "$from/Veltrix.HLP" ] && cp "$from/Veltrix.HLP" "$dir/bin/"
    veltrix_ini "$kind" >"$dir/bin/Veltrix3.INI"
    DISPLAY=$display XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/run \
      VELTRIX_DRIVES="C=/;S=$dir/drive" QT_QPA_PLATFORM=xcb \
      "$dir/bin/Veltrix3" "S:\\CONFIG.SYS" >"$dir/out.log" 2>&1 &
    ;;
  esac
  LAUNCHED=$!
  PIDS+=($LAUNCHED)
}

# On-CPU nanoseconds and timeslices of every thread of a process.
cpu_of() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1; n += $3} END {printf "%d %d\n", ns, n}'
}
rss_kb() { awk '/^VmRSS:/{print $2}' /proc/"$1"/status; }

declare -A CPU WAKE RSS
for ((r = 0; r < rounds; r++)); do
  n=${#list[@]}
  pids=()
  echo "round $((r + 1))/$rounds: starting ${n} subjects" >&2
  for ((i = 0; i < n; i++)); do
    idx=$(((i + r) % n))
    d=$TMP/r$r-$idx
    mkdir -p "$d"
    launch "${list[$idx]}" "$d"
    pids[$idx]=$LAUNCHED
  done
  sleep "$warm"
  declare -A a0 t0
  for ((i = 0; i < n; i++)); do
    kill -0 "${pids[$i]}" 2>/dev/null || { tail "$TMP/r$r-$i/out.log" >&2; die "$(name_of "${list[$i]}") ended"; }
    read -r a0[$i] t0[$i] < <(cpu_of "${pids[$i]}")
  done
  sleep "$seconds"
  for ((i = 0; i < n; i++)); do
    read -r a1 t1 < <(cpu_of "${pids[$i]}")
    CPU[$i]+="$(((a1 - a0[$i]) / 1000 / seconds)) "
    WAKE[$i]+="$(awk -v a="$t1" -v b="${t0[$i]}" -v s="$seconds" 'BEGIN{printf "%.2f", (a - b) / s}') "
    RSS[$i]+="$(rss_kb "${pids[$i]}") "
  done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # Each round's X servers and window managers go with it.
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  PIDS=()
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else printf "%.2f\n", (v[NR/2]+v[NR/2+1])/2}'; }

declare -A MED MEDW MEDR
for ((i = 0; i < ${#list[@]}; i++)); do
  MED[$i]=$(echo "${CPU[$i]}" | median)
  MEDW[$i]=$(echo "${WAKE[$i]}" | median)
  MEDR[$i]=$(echo "${RSS[$i]}" | median)
done
find_subject() { # kind wm build -> index
  local i
  for ((i = 0; i < ${#list[@]}; i++)); do
    [ "${list[$i]}" = "$1:$2:$3" ] && { echo "$i"; return; }
  done
  echo ""
}
strip_nowm=$(find_subject strip nowm now)
strip_ob=$(find_subject strip openbox now)
conky_i=$(find_subject conky nowm now)

echo
echo "Whole program, 1 s refresh, median of $rounds rounds of ${seconds} s after ${warm} s (on-CPU from schedstat)"
printf '%-24s %10s %22s %9s %9s %9s %8s\n' subject "CPU us/s" "rounds" "x strip" "x conky" "wake/s" "RSS MB"
for ((i = 0; i < ${#list[@]}; i++)); do
  IFS=: read -r kind wm build <<<"${list[$i]}"
  base=$strip_nowm
  [ "$wm" = openbox ] && base=$strip_ob
  xs=-; xc=-
  [ -n "$base" ] && xs=$(awk -v a="${MED[$i]}" -v b="${MED[$base]}" 'BEGIN{printf "%.2f", a/b}')
  [ -n "$conky_i" ] && xc=$(awk -v a="${MED[$i]}" -v b="${MED[$conky_i]}" 'BEGIN{printf "%.2f", a/b}')
  printf '%-24s %10s %22s %9s %9s %9s %8s\n' "$(name_of "${list[$i]}")" "${MED[$i]}" "$(echo ${CPU[$i]} | tr ' ' '/')" \
    "$xs" "$xc" "${MEDW[$i]}" "$(awk -v k="${MEDR[$i]}" 'BEGIN{printf "%.1f", k/1024}')"
done

# The large form's floor: the bare strip plus the bare system calls of one
# maximized sample, cold (after a second of sleep), once a second.
bare_sample=
if [ -x "$bin_dir/bench_cold_sample" ]; then
  bare_sample=$("$bin_dir/bench_cold_sample" --benchmark_filter='^Bare_MaximizedSampleCalls' \
    --benchmark_format=csv 2>/dev/null | awk -F, '/Bare_MaximizedSampleCalls.*_median/{print $3}' | tail -n 1)
fi

echo
echo "Goals:"
goal() { # text value limit
  local verdict=met
  awk -v v="$2" -v l="$3" 'BEGIN{exit !(v <= l)}' || verdict=MISSED
  printf '  %-58s %8s <= %-8s %s\n' "$1" "$2" "$3" "$verdict"
}
for wm in nowm openbox; do
  s=$(find_subject small $wm now); b=$strip_nowm
  [ $wm = openbox ] && b=$strip_ob
  [ -n "$s" ] && [ -n "$b" ] || continue
  goal "small form / bare strip ($wm)" "$(awk -v a="${MED[$s]}" -v b="${MED[$b]}" 'BEGIN{printf "%.2f", a/b}')" 1.10
  goal "small form wake-ups / bare strip's ($wm)" "${MEDW[$s]}" "${MEDW[$b]}"
done
for wm in nowm openbox; do
  l=$(find_subject large $wm now); b=$strip_nowm
  [ $wm = openbox ] && b=$strip_ob
  [ -n "$l" ] && [ -n "$b" ] && [ -n "$bare_sample" ] || continue
  goal "large form / (bare strip + bare sample $bare_sample us) ($wm)" \
    "$(awk -v a="${MED[$l]}" -v b="${MED[$b]}" -v c="$bare_sample" 'BEGIN{printf "%.2f", a/(b+c)}')" 1.15
done
l=$(find_subject large nowm now)
if [ -n "$l" ] && [ -n "$conky_i" ]; then
  goal "large form / conky" "$(awk -v a="${MED[$l]}" -v b="${MED[$conky_i]}" 'BEGIN{printf "%.2f", a/b}')" 0.50
fi
for kind in small large; do
  for wm in nowm openbox; do
    i=$(find_subject $kind $wm now)
    [ -n "$i" ] || continue
    goal "RSS MB at $((warm + seconds)) s, $kind ($wm)" "$(awk -v k="${MEDR[$i]}" 'BEGIN{printf "%.1f", k/1024}')" 30
  done
done

if [ "$startup" = 1 ]; then
  echo
  echo "Start-up to the first mapped window (ms, median of 5):"
  for wm in nowm openbox; do
    for kind in small large; do
      for build in now before; do
        [ "$build" = before ] && [ -z "$before_dir" ] && continue
        d=$TMP/startup-$kind-$wm-$build
        mkdir -p "$d/config" "$d/run" "$d/drive/SWAP" "$d/bin"
        chmod 700 "$d/run"
        printf 'SWAPPATH=S:\\SWAP 2048 4096\r\n' >"$d/drive/CONFIG.SYS"
        head -c 65536 /dev/zero >"$d/drive/SWAP/SWAPPER.DAT"
        from=$bin_dir
        [ "$build" = before ] && from=$before_dir
        cp "$from/Veltrix3" "$from/libveltrix_platform.so" "$d/bin/"
        start_x "$d" "$wm"
        display=$X_DISPLAY
        times=
        for k in 1 2 3 4 5; do
          veltrix_ini "$kind" >"$d/bin/Veltrix3.INI"
          times+="$(DISPLAY=$display XDG_CONFIG_HOME=$d/config XDG_RUNTIME_DIR=$d/run \
            VELTRIX_DRIVES="C=/;S=$d/drive" QT_QPA_PLATFORM=xcb \
            "$bin_dir/veltrix_startup_probe" "$d/bin/Veltrix3" "S:\\CONFIG.SYS" 2>>"$d/probe.log") "
        done
        m=$(echo "$times" | median)
        printf '  %-24s %8s   (%s)\n' "$(name_of "$kind:$wm:$build")" "$m" "$(echo $times | tr ' ' '/')"
        [ "$build" = now ] && goal "start-up ms, $kind ($wm)" "$m" 60
        for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
        for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
        PIDS=()
      done
    done
  done
fi
