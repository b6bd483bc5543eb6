#!/usr/bin/env bash
# Draws the print server's resource images (menu icons, list tabs, toolbar
# strips, web-link bar, program icon) and its design images (panels, status
# bar, preview zoom buttons) with ImageMagick, as 24-bit
# BMP files beside the resource script and in design/. Run once by hand
# after changing a picture; the images are kept in the repository.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
design="$here/../design"
font=IPAGothic
bmp() { convert "$@" -type TrueColor "BMP3:${@: -1}" 2>/dev/null || true; }
out() { echo "BMP3:$1"; }

# One cell per command: a coloured glyph on magenta (the transparent colour).
glyph() {  # cell size, colour, shape -> draw arguments
  local s=$1 c=$2 shape=$3 m=$(( $1 / 8 )) e=$(( $1 - $1 / 8 - 1 )) h=$(( $1 / 2 ))
  case $shape in
    box) echo "-fill \"$c\" -draw \"rectangle $m,$m $e,$e\"";;
    up) echo "-fill \"$c\" -draw \"polygon $h,$m $e,$e $m,$e\"";;
    down) echo "-fill \"$c\" -draw \"polygon $m,$m $e,$m $h,$e\"";;
    top) echo "-fill \"$c\" -draw \"polygon $h,$((m+2)) $e,$e $m,$e\" -draw \"rectangle $m,$m $e,$((m+1))\"";;
    bottom) echo "-fill \"$c\" -draw \"polygon $m,$m $e,$m $h,$((e-2))\" -draw \"rectangle $m,$((e-1)) $e,$e\"";;
    cross) echo "-stroke \"$c\" -strokewidth $(( s / 8 + 1 )) -draw \"line $m,$m $e,$e\" -draw \"line $e,$m $m,$e\"";;
    circle) echo "-fill \"$c\" -draw \"circle $h,$h $h,$m\"";;
    arrowin) echo "-fill \"$c\" -draw \"polygon $m,$h $h,$m $h,$((h/2+m)) $e,$((h/2+m)) $e,$((h+h/2-m)) $h,$((h+h/2-m)) $h,$e\"";;
    check) echo "-stroke \"$c\" -strokewidth $(( s / 8 + 1 )) -fill none -draw \"polyline $m,$h $h,$e $e,$m\"";;
    sheet) echo "-fill white -stroke \"$c\" -draw \"rectangle $m,$m $e,$e\" -draw \"line $((m+2)),$((h-2)) $((e-2)),$((h-2))\" -draw \"line $((m+2)),$((h+2)) $((e-2)),$((h+2))\"";;
    grid) echo "-fill \"$c\" -draw \"rectangle $m,$m $((h-1)),$((h-1))\" -draw \"rectangle $((h+1)),$((h+1)) $e,$e\"";;
    gear) echo "-fill \"$c\" -draw \"circle $h,$h $h,$m\" -fill white -draw \"circle $h,$h $h,$((h-s/8))\"";;
    printer) echo "-fill \"$c\" -draw \"rectangle $m,$((h-s/6)) $e,$((h+s/6))\" -fill white -stroke \"$c\" -draw \"rectangle $((m+s/6)),$m $((e-s/6)),$((h-s/6))\" -draw \"rectangle $((m+s/6)),$((h+s/6)) $((e-s/6)),$e\"";;
    help) echo "-fill \"$c\" -draw \"circle $h,$h $h,$m\" -fill white -font DejaVu-Sans-Bold -pointsize $((s*3/4)) -gravity center -annotate +0+0 \"?\"";;
  esac
}

cell() {  # size, colour, shape, file
  eval convert -size "$1x$1" xc:magenta $(glyph "$1" "$2" "$3") -type TrueColor "BMP3:$4"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# MENU_ICON: print, delete, import, to waiting, to printed, print settings,
# up, down, top, bottom, check mark, manual, nesting.
icons=("#2060c0 printer" "#c03030 cross" "#208040 arrowin" "#2060c0 sheet" "#208040 check" "#806020 gear"
       "#2060c0 up" "#2060c0 down" "#2060c0 top" "#2060c0 bottom" "#202020 check" "#2080c0 help" "#a04080 grid")
files=()
for i in "${!icons[@]}"; do
  set -- ${icons[$i]}
  cell 16 "$1" "$2" "$tmp/m$i.bmp"
  files+=("$tmp/m$i.bmp")
done
convert "${files[@]}" +append -type TrueColor "BMP3:$here/menu_icon.bmp"
convert -size 32x32 xc:none -fill "#2a4a80" -draw "roundrectangle 1,1 30,30 6,6" -fill white \
  -draw "rectangle 8,6 23,14" -draw "rectangle 6,15 25,22" -fill "#2a4a80" -draw "rectangle 10,18 21,20" \
  -define icon:auto-resize=32,16 "$here/app.ico"

# Toolbar strips: glyph and label per command, 60 x 56 per cell; the hot
# strip on a light blue face.
toolbar() {  # labels-array-name, face, file
  local -n labels=$1
  local face=$2 file=$3
  local shapes=("arrowin #208040" "cross #c03030" "printer #2060c0" "grid #806020" "gear #806020"
                "sheet #2060c0" "printer #806020" "sheet #2060c0" "check #208040" "grid #a04080"
                "up #2060c0" "down #2060c0" "top #2060c0" "bottom #2060c0")
  local parts=()
  for i in "${!shapes[@]}"; do
    set -- ${shapes[$i]}
    eval convert -size 28x28 xc:magenta $(glyph 28 "$2" "$1") -transparent magenta "$tmp/g.png"
    convert -size 60x56 "xc:$face" "$tmp/g.png" -geometry +16+4 -composite -font $font -pointsize 10 -fill "#202020" \
      -gravity south -annotate +0+4 "${labels[$i]}" -type TrueColor "BMP3:$tmp/t$i.bmp"
    parts+=("$tmp/t$i.bmp")
  done
  convert "${parts[@]}" +append -type TrueColor "BMP3:$file"
}
tb_jp=("取り込み" "削除" "印刷" "プレRIP" "RIP設定" "プリント設定" "プリンタ設定" "印刷待ちへ" "印刷済みへ"
       "ネスティング" "上に移動" "下に移動" "一番上に" "一番下に")
tb_en=("Import" "Delete" "Print" "Pre-RIP" "RIP" "Print set" "Printer" "To wait" "To done" "Plasket"
       "Up" "Down" "Top" "Bottom")
toolbar tb_jp "#eeeef2" "$here/toolbar.bmp"
toolbar tb_jp "#c8dcf5" "$here/toolbar_dw.bmp"
toolbar tb_en "#eeeef2" "$here/toolbar_eng.bmp"
toolbar tb_en "#c8dcf5" "$here/toolbar_dw_eng.bmp"

# Tabs: the list's name on a rounded tab, 158 x 35 per tab; the number of
# jobs is drawn by the program at the tab's right.
tabs() {  # labels-array-name, face, edge, file
  local -n names=$1
  local parts=()
  for i in 0 1 2; do
    convert -size 158x35 xc:"#28406a" -fill "$2" -stroke "$3" -draw "roundrectangle 2,4 155,40 8,8" \
      -stroke none -fill "#28406a" -draw "roundrectangle 96,12 146,30 8,8" \
      -font $font -pointsize 13 -fill "#202020" -annotate +12+26 "${names[$i]}" -type TrueColor "BMP3:$tmp/tab$i.bmp"
    parts+=("$tmp/tab$i.bmp")
  done
  convert "${parts[@]}" +append -type TrueColor "BMP3:$4"
}
tab_jp=("印刷待ち" "印刷済み" "保存ジョブ")
tab_en=("Waiting" "Printed" "Stored")
tabs tab_jp "#b8c4d8" "#8090b0" "$here/tab_normal.bmp"
tabs tab_jp "#f4f6fa" "#ffffff" "$here/tab_push.bmp"
tabs tab_en "#b8c4d8" "#8090b0" "$here/tab_normal_eng.bmp"
tabs tab_en "#f4f6fa" "#ffffff" "$here/tab_push_eng.bmp"

# Design images of the panels and the status bar.
convert -size 8x22 gradient:"#5a78a8-#2f487d" -type TrueColor "BMP3:$design/panel_title.bmp"
# The printer-setup button's bare faces: the job panel writes the label in
# the window's language.
convert -size 126x23 xc:magenta -fill "#e8ecf4" -stroke "#2f487d" -draw "roundrectangle 0,0 125,22 5,5" "$tmp/s0.png"
convert -size 126x23 xc:magenta -fill "#c8dcf5" -stroke "#2f487d" -draw "roundrectangle 0,0 125,22 5,5" "$tmp/s1.png"
convert "$tmp/s0.png" "$tmp/s1.png" +append -type TrueColor "BMP3:$design/panel_setup.bmp"
arrows() {  # width, height, pointing (left/right/up/down), file
  local w=$1 h=$2 p=$3
  local pts
  case $p in
    left) pts="4,$((h/2-4)) 1,$((h/2)) 4,$((h/2+4))";;
    right) pts="1,$((h/2-4)) 4,$((h/2)) 1,$((h/2+4))";;
    up) pts="$((w/2-4)),5 $((w/2)),1 $((w/2+4)),5";;
    down) pts="$((w/2-4)),1 $((w/2)),5 $((w/2+4)),1";;
  esac
  convert -size ${w}x${h} xc:"#8090b0" -fill "#ffffff" -draw "polygon $pts" "$tmp/a0.png"
  convert -size ${w}x${h} xc:"#5a78a8" -fill "#ffffff" -draw "polygon $pts" "$tmp/a1.png"
  if [ "$p" = left ] || [ "$p" = right ]; then
    convert "$tmp/a0.png" -size 1x${h} xc:"#8090b0" "$tmp/a1.png" +append -type TrueColor "BMP3:$4"
  else
    convert "$tmp/a0.png" "$tmp/a1.png" +append -type TrueColor "BMP3:$4"
  fi
}
arrows 6 51 left "$design/jobpanel_open.bmp"
arrows 6 51 right "$design/jobpanel_close.bmp"
arrows 50 7 up "$design/logpanel_open.bmp"
arrows 50 7 down "$design/logpanel_close.bmp"
convert -size 44x21 xc:yellow -fill "#a0a0a8" -stroke "#606068" -draw "roundrectangle 1,1 42,19 9,9" \
  -stroke none -fill white -draw "circle 11,10 11,3" -font DejaVu-Sans-Bold -pointsize 9 -fill "#404048" \
  -annotate +22+14 "OFF" "$tmp/o0.png"
convert -size 44x21 xc:yellow -fill "#30a050" -stroke "#207038" -draw "roundrectangle 1,1 42,19 9,9" \
  -stroke none -fill white -draw "circle 32,10 32,3" -font DejaVu-Sans-Bold -pointsize 9 -fill white \
  -annotate +6+14 "ON" "$tmp/o1.png"
convert "$tmp/o0.png" "$tmp/o1.png" +append -type TrueColor "BMP3:$design/autoprint.bmp"

# Web-link bar: a globe of 14 x 14 on black (the transparent colour), drawn
# without smoothing so that no edge pixel blends into black; the hot image
# in the hot colours.
globe() {  # fill, edge, grid, file
  convert -size 14x14 xc:black +antialias -fill "$1" -stroke "$2" -draw "circle 6.5,6.5 6.5,0.5" -stroke "$3" \
    -draw "line 2,6 11,6" -draw "line 2,7 11,7" -draw "line 4,3 9,3" -draw "line 4,10 9,10" \
    -draw "line 5,2 4,4" -draw "line 4,4 4,9" -draw "line 4,9 5,11" \
    -draw "line 8,2 9,4" -draw "line 9,4 9,9" -draw "line 9,9 8,11" -type TrueColor "BMP3:$4"
}
globe "#3c78c8" "#1c4a8c" "#c8dcf5" "$here/netlink.bmp"
globe "#f0a030" "#985010" "#fff0c8" "$here/netlink_hot.bmp"

# Preview dialog's zoom buttons: a magnifier with plus or minus on a rounded
# face of 28 x 28 in the top strip's colour; yellow corners are left out of
# the button.
zoom() {  # face, edge, sign (+/-), file
  local face=$1 edge=$2 sign=$3 plus=()
  [ "$sign" = + ] && plus=(-draw "line 11.5,8.5 11.5,14.5")
  convert -size 28x28 xc:yellow +antialias -fill "$face" -stroke "$edge" -draw "roundrectangle 1,1 26,26 5,5" \
    -antialias -stroke "#2a4a80" -strokewidth 2 -fill white -draw "circle 11.5,11.5 11.5,5" \
    -strokewidth 3 -draw "line 16.5,16.5 22,22" -strokewidth 2 -draw "line 8.5,11.5 14.5,11.5" \
    "${plus[@]}" -type TrueColor "BMP3:$4"
}
zoom "#f9fbfc" "#f9fbfc" + "$design/zoomin_nor.bmp"
zoom "#c8dcf5" "#7896c8" + "$design/zoomin_hov.bmp"
zoom "#aac3e6" "#5a78aa" + "$design/zoomin_dw.bmp"
zoom "#f9fbfc" "#f9fbfc" - "$design/zoomout_nor.bmp"
zoom "#c8dcf5" "#7896c8" - "$design/zoomout_hov.bmp"
zoom "#aac3e6" "#5a78aa" - "$design/zoomout_dw.bmp"
