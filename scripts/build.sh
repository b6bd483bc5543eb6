#!/usr/bin/env bash
# Configures and builds the whole suite into build/ (bin/ holds every DLL and EXE).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw64.cmake" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}"
