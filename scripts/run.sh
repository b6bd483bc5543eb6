#!/usr/bin/env bash
# Builds the suite and starts the print server under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
source "$top/scripts/wine-prefix.sh"
program="$BUILD_DIR/bin/Trnw6.exe"
if [ ! -f "$program" ]; then
  echo "The libraries are built in $BUILD_DIR/bin."
  echo "The print server (Trnw6.exe) is not part of this build yet; once it is, this command starts it from $BUILD_DIR/bin."
  exit 0
fi
cd "$BUILD_DIR/bin"
exec /usr/lib/wine/wine64 Trnw6.exe "$@"
