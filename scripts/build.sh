#!/usr/bin/env bash
# Configures and builds the suite into build/ (bin/ holds every DLL and EXE).
#
#   build.sh          everything: deliverables, tests and benchmarks
#   build.sh --run    only what the run command's program folder needs
#                     (target suite_run): no tests, no benchmarks, no lcms2
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=all
if [ "${1:-}" = --run ]; then
  target=suite_run
  bash "$top/scripts/setup.sh"
else
  bash "$top/scripts/setup.sh" --tests
fi
build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw64.cmake" -DCMAKE_BUILD_TYPE=Release
elif [ "$target" = all ] && grep -q '^LCMS2_LIBRARY:FILEPATH=.*NOTFOUND' "$build/CMakeCache.txt"; then
  # Configured by the run command before the test set-up installed lcms2.
  cmake "$build"
fi
cmake --build "$build" --target "$target" -j "${BUILD_JOBS:-$(nproc)}"
