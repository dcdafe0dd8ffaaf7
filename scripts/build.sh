#!/usr/bin/env bash
# Configures and builds into build/ (or $VELTRIX_BUILD_DIR), with as many
# jobs as processors (or $VELTRIX_JOBS, on a machine shared with others).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRIX_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"${VELTRIX_JOBS:-$(nproc)}"
