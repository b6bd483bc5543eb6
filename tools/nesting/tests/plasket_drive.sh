#!/usr/bin/env bash
# Runs plasket_drive.exe (drive_main.cpp) on a virtual screen: Plasket.exe
# started as the print server starts it with a PNG, a BMP and a PDF, one PNG
# imported, saved, opened again, sent, and the sent layout drawn by the
# print server's loaders. The picture of the main window goes to
# build/realcheck/plasket_main.bmp. Needs a built tree (bash scripts/build.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
out=$top/build/realcheck
mkdir -p "$out"
cd "$out"
convert -size 600x400 xc:'rgb(220,30,30)' -units PixelsPerInch -density 180 red.png
convert -size 400x500 xc:'rgb(30,60,220)' -type truecolor bmp3:blue.bmp
convert -size 500x300 xc:'rgb(240,150,20)' orange.png
printf '%%!PS\n<< /PageSize [212 141] >> setpagedevice\n0.12 0.67 0.24 setrgbcolor 0 0 212 141 rectfill showpage\n' >green.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=green.pdf green.ps
w='Z:'$(echo "$out" | tr / '\\')
cd "$top/build/bin"
BUILD_DIR=$top/build SUITE_STAGED_RUN=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$top/scripts/wine-x11-exec" \
  ./plasket_drive.exe "$w\\plasket_main.bmp" "$w\\red.png" "$w\\blue.bmp" "$w\\green.pdf" "$w\\orange.png" 2>&1 |
  grep -av '^[0-9a-f]*:\|Read access\|X connection'
