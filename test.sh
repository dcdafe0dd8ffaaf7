#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, window
# procedure, end-to-end under Xvfb, a short fuzz run, and the room check).
# VELTRIX_JOBS caps the build and test jobs (default: one per processor). A
# failure stands: nothing is run again, so a flaky test shows as the failure it is.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${VELTRIX_BUILD_DIR:-$top/build}"
exec ctest --output-on-failure -j"${VELTRIX_JOBS:-$(nproc)}" --timeout 300 "$@"
