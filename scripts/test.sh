#!/usr/bin/env bash
# Builds everything and runs every test executable under Wine through CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
source "$top/scripts/wine-prefix.sh"
# One wineserver for the whole run; ended when the run ends.
/usr/lib/wine/wineserver -p 2>/dev/null || true  # one may be running already
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
# Start Wine's own services now, away from CTest's output pipes: a service
# that inherits a pipe keeps CTest waiting after the test has ended.
/usr/lib/wine/wine64 cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
