#!/usr/bin/env bash
# Reads .kxb files written by the plug-in with libtiff's tiffinfo, a TIFF
# reader that is not ours. Usage: kxb_tiffinfo.sh <pixorb_kxb_tests.exe> <wine-exec>
set -euo pipefail
command -v tiffinfo >/dev/null || { echo "tiffinfo not installed"; exit 77; }
exe=$1 wine_exec=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$wine_exec" "$exe" --gtest_filter=Kxb.WritesFilesForOtherReaders >/dev/null
check() {  # file, then the lines tiffinfo must print
  local file=$1; shift
  local out
  out=$(tiffinfo -d "$file" 2>&1)
  for want in "$@"; do
    grep -qF -- "$want" <<<"$out" || { echo "$file: missing '$want'"; echo "$out"; exit 1; }
  done
}
check kxb_check_rgb.kxb "Image Width: 4 Image Length: 3" "Resolution: 300, 300 pixels/inch" \
  "Bits/Sample: 8" "Photometric Interpretation: RGB color" "Samples/Pixel: 3" " 80 80 80 80"
check kxb_check_cmyk.kxb "Image Width: 5 Image Length: 2" "Resolution: 600, 600 pixels/inch" \
  "Photometric Interpretation: separated" "Samples/Pixel: 4" " 20 20 20 20"
check kxb_check_bilevel.kxb "Image Width: 9 Image Length: 4" "Bits/Sample: 1" \
  "Photometric Interpretation: min-is-white" " f0 f0"
echo "tiffinfo reads every file"
