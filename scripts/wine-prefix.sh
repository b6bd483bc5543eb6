#!/usr/bin/env bash
# Makes a Wine prefix inside the build folder once and keeps its settings up
# to date. Source this file.
#
#   build/wineprefix      tests: the null graphics driver, so windows and
#                         dialogs work without a screen
#   build/wineprefix-x11  (SUITE_GRAPHICS=x11) the run command and the few
#                         tests that look at real pixels on a screen (Xvfb)
#
# A virtual screen (Xvfb) has no window manager. Wine's X11 driver then
# leaves the suite's programs' windows to itself (Managed = N for those
# programs): a window that a window manager would manage waits up to 2 s,
# when it is hidden, for that manager to acknowledge it, and the program
# stands still meanwhile (every dialog would take 2 s to close).
# SUITE_X11_MANAGED=Y gives the window manager of a real desktop the
# programs' windows.
#
# Every prefix gets the Japanese fonts with Latin letters (IPA Gothic and
# IPA P Gothic, from the set-up) in place of the Japanese faces the suite
# asks for, and Liberation Sans (from the set-up) in place of its Latin ones.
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
# face that stands in for it: fixed-pitch Japanese faces by IPA Gothic,
# proportional ones by IPA P Gothic, the Latin faces by Liberation Sans.
suite_font_faces=("MS UI Gothic=IPAPGothic" "ＭＳ ゴシック=IPAGothic" "ＭＳ Ｐゴシック=IPAPGothic"
                  "MS Gothic=IPAGothic" "MS PGothic=IPAPGothic" "MS Shell Dlg=IPAPGothic"
                  "MS Shell Dlg 2=IPAPGothic" "Tahoma=Liberation Sans" "Arial=Liberation Sans")
# The suite's programs a person runs (the run command and the tests start them).
suite_programs=(Trnw6.exe Plasket.exe Brindak.exe Quorvel.exe Fleetbook.exe)
x11_managed=${SUITE_X11_MANAGED:-N}
suite_prefix_stamp="fonts-3 ipa liberation $graphics"
[ "$graphics" = null ] || suite_prefix_stamp+=" programs-managed-$x11_managed"

suite_reg() { /usr/lib/wine/wine64 reg add "$@" /f >/dev/null 2>&1; }

if [ "$(cat "$WINEPREFIX/.suite-ready" 2>/dev/null)" != "$suite_prefix_stamp" ]; then
  mkdir -p "$WINEPREFIX"
  [ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  suite_reg 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics"
  if [ "$graphics" != null ]; then
    for program in "${suite_programs[@]}"; do
      suite_reg "HKCU\\Software\\Wine\\AppDefaults\\$program\\X11 Driver" /v Managed /d "$x11_managed"
    done
  fi
  for pair in "${suite_font_faces[@]}"; do
    face=${pair%%=*}
    suite_reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" /d "${pair#*=}"
    suite_reg 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "${pair#*=}"
  done
  /usr/lib/wine/wineserver -w
  echo "$suite_prefix_stamp" >"$WINEPREFIX/.suite-ready"
fi
