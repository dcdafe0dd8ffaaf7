#!/usr/bin/env bash
# Installs what is missing, builds, and starts Veltrix on the bundled example:
# example/CONFIG.SYS names S:\SWAP, and drive S: is mapped to example/.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
export VELTRIX_DRIVES="${VELTRIX_DRIVES:-C=/;S=$top/example}"
# The profile lives beside the program (build/bin/Veltrix3.INI); the rest of
# the configuration lookups stay inside the example, away from the user's own.
export XDG_CONFIG_HOME="${XDG_CONFIG_HOME:-$top/example/config}"
exec "${VELTRIX_BUILD_DIR:-$top/build}/bin/Veltrix3" "S:\\CONFIG.SYS" "$@"
