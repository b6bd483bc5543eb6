#!/usr/bin/env bash
# Makes a Wine prefix inside the build folder once and keeps its settings up
# to date. Source this file.
#
#   build/wineprefix      tests: the null graphics driver, so windows and
#                         dialogs work without a screen
#   build/wineprefix-x11  (SUITE_GRAPHICS=x11) the run command and the few
#                         tests that look at real pixels on a screen (Xvfb)
#
# Every prefix gets the Japanese fonts with Latin letters (IPA Gothic and
# IPA P Gothic, from the set-up) in place of the faces the suite asks for.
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

# The faces the suite asks for (and the default GUI font's), each with the
# face that stands in for it: fixed-pitch faces by IPA Gothic, proportional
# ones by IPA P Gothic.
suite_font_faces=("MS UI Gothic=IPAPGothic" "ＭＳ ゴシック=IPAGothic" "ＭＳ Ｐゴシック=IPAPGothic"
                  "MS Gothic=IPAGothic" "MS PGothic=IPAPGothic" "MS Shell Dlg=IPAPGothic"
                  "MS Shell Dlg 2=IPAPGothic")
suite_prefix_stamp="fonts-2 ipa $graphics"

suite_reg() { /usr/lib/wine/wine64 reg add "$@" /f >/dev/null 2>&1; }

if [ "$(cat "$WINEPREFIX/.suite-ready" 2>/dev/null)" != "$suite_prefix_stamp" ]; then
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  suite_reg 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics"
  for pair in "${suite_font_faces[@]}"; do
    face=${pair%%=*}
    suite_reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" /d "${pair#*=}"
    suite_reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "${pair#*=}"
  done
  /usr/lib/wine/wineserver -w
  echo "$suite_prefix_stamp" >"$WINEPREFIX/.suite-ready"
fi
