#!/usr/bin/env bash
# Makes a Wine prefix inside the build folder once and keeps its settings up
# to date. Source this file.
#
#   build/wineprefix      tests and the run command: the null graphics
#                         driver, so windows and dialogs work without a screen
#   build/wineprefix-x11  (SUITE_GRAPHICS=x11) the few tests that look at
#                         real pixels on a screen (Xvfb)
#
# Every prefix gets the Japanese font with Latin letters (IPA Gothic, from
# the set-up) in place of the faces the suite asks for.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
graphics=${SUITE_GRAPHICS:-null}
if [ "$graphics" = null ]; then
  export WINEPREFIX=$build/wineprefix
else
  export WINEPREFIX=$build/wineprefix-$graphics
fi
export WINEARCH=win64
export LC_ALL=ja_JP.UTF-8
export WINEDEBUG=-all

# The faces the suite asks for (and the default GUI font's) and the face
# that stands in for them.
suite_font_faces=("MS UI Gothic" "ＭＳ ゴシック" "ＭＳ Ｐゴシック"
                  "MS Gothic" "MS PGothic" "MS Shell Dlg" "MS Shell Dlg 2")
suite_font_face=IPAGothic
suite_prefix_stamp="fonts-1 $suite_font_face $graphics"

suite_reg() { /usr/lib/wine/wine64 reg add "$@" /f >/dev/null 2>&1; }

if [ "$(cat "$WINEPREFIX/.suite-ready" 2>/dev/null)" != "$suite_prefix_stamp" ]; then
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  suite_reg 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics"
  for face in "${suite_font_faces[@]}"; do
    suite_reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" /d "$suite_font_face"
    suite_reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "$suite_font_face"
  done
  /usr/lib/wine/wineserver -w
  echo "$suite_prefix_stamp" >"$WINEPREFIX/.suite-ready"
fi
