#!/usr/bin/env bash
# Builds and runs every benchmark (Google Benchmark), printing their figures.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
for b in "${VELTRIX_BUILD_DIR:-$top/build}"/bin/bench_* "${VELTRIX_BUILD_DIR:-$top/build}"/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.2 "$@"
done
