#!/usr/bin/env bash
# libtheseus0.so shows its fifteen entry points and no other name: the
# logging module resolves them by name, and nothing of the C++ inside may
# clash with the program's own.
set -euo pipefail
lib=$1
expected="T2AnalyzeSwapper T2FindProcesses T2FreeMemory T2GetHandle0 T2Initialize0 \
T2RamUseByProcess T2ReleaseHandle0 T2Terminate0 T2WSCheck T2WSProcessTick T2WSProcessTick2 \
T2WSStart T2WSStop T2WSStop2 T2WSSystemTick"
actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported: $actual"
  echo "expected: $expected"
  exit 1
fi
