#!/usr/bin/env bash
# Builds and runs the benchmarks (Google Benchmark), printing their figures:
#   - the cold per-sample figures (bench_cold_sample: one sample a second,
#     on-CPU time, beside the bare system calls; about a minute);
#   - the hot loops of the parts (dos_bench, sample_bench, display_bench,
#     bench_pm_paint), for finding where time goes;
#   - with --whole, what a user pays: the whole program at a 1 s refresh for
#     60 s after a minute's warm-up, beside a bare Qt 6 strip and conky
#     (when installed), each on its own Xvfb, 3 rounds (about 7 minutes;
#     bench/whole_program.sh takes options of its own, e.g. --before DIR);
#   - bench/soak.sh (not run from here) watches memory over an hour.
# Usage: ./bench.sh [--whole] [Google Benchmark options...]
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
whole=0
if [ "${1:-}" = --whole ]; then
  whole=1
  shift
fi
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
bin=${VELTRIX_BUILD_DIR:-$top/build}/bin
echo "== bench_cold_sample (once a second, cold; on-CPU time per call)"
"$bin/bench_cold_sample" "$@"
for b in "$bin"/bench_* "$bin"/*_bench; do
  [ -x "$b" ] || continue
  [ "$(basename "$b")" = bench_cold_sample ] && continue
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
  theseus0_bench)
    # The analysis component reads every process it can see, and its system
    # tick clears their referenced marks: as root it runs in a process
    # namespace of its own, filled to 400 processes of its own.
    if [ "$(id -u)" = 0 ] && unshare --pid --fork --mount-proc true 2>/dev/null; then
      unshare --pid --fork --mount-proc env VELTRIX_BENCH_PROCESSES=400 \
        "$b" --benchmark_min_time=0.2 "$@"
    else
      "$b" --benchmark_min_time=0.2 "$@"
    fi ;;
  *) QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2 "$@" ;;
  esac
done
if [ "$whole" = 1 ]; then
  echo "== whole program"
  "$top/bench/whole_program.sh" --bin "$bin"
fi
