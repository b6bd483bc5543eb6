#!/usr/bin/env bash
# Makes the Wine prefix inside the build folder once, with the null graphics
# driver so windows and dialogs work without a screen. Source this file.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/.suite-ready" ]; then
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.suite-ready"
fi
