#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, window
# procedure, end-to-end under Xvfb, a short fuzz run, and the room check).
# VELTRIX_JOBS caps the build and test jobs (default: one per processor).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${VELTRIX_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j"${VELTRIX_JOBS:-$(nproc)}" --timeout 300 "$@" && exit 0

# The end-to-end runs drive a real X server and window manager with real
# timing; one that failed while nothing else did gets one more run, and says
# so. Any other failure stands.
failed=Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
if grep -qv ':e2e_' "$failed"; then exit 1; fi
echo "End-to-end runs failed once, run again: $(cut -d: -f2 "$failed" | tr '\n' ' ')" >&2
ctest --output-on-failure --rerun-failed --timeout 300
