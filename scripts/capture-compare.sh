#!/usr/bin/env bash
# Captures the top-level windows that test programs show (each saved as the
# screen shows it when it is hidden) under Xvfb and Wine's X11 driver, and
# compares them with an earlier capture.
#
#   scripts/capture-compare.sh --out DIR [--before DIR] PROGRAM...
#
# PROGRAM is a test program's name (common_tests); its windows go to
# DIR/PROGRAM/. With --before, every picture is compared with the one of the
# same name there: the differing, missing and new ones are listed, and the
# exit status is 1 when any differ. BUILD_DIR names the build (build/).
set -u
here=$(cd "$(dirname "$0")" && pwd)
export BUILD_DIR=${BUILD_DIR:-$here/../build}
out= before=
programs=()
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
if [ -z "$out" ] || [ ${#programs[@]} -eq 0 ]; then
  sed -n '2,12p' "$0"
  exit 2
fi
status=0
for program in "${programs[@]}"; do
  exe=$BUILD_DIR/bin/$program.exe
  if [ ! -f "$exe" ]; then
    echo "$program: no $exe" >&2
    status=2
    continue
  fi
  dir=$(realpath -m "$out/$program")
  rm -rf "$dir"
  mkdir -p "$dir"
  (
    cd "$BUILD_DIR/bin" &&
      SUITE_CAPTURE_DIR="Z:${dir//\//\\}" SUITE_STAGED_RUN=1 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all \
        timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" "$here/wine-x11-exec" "$exe" >"$dir.log" 2>&1
  )
  echo "$program: $(ls "$dir" | wc -l) windows captured ($(tail -n 3 "$dir.log" | grep -E 'PASSED|FAILED' | head -n 1))"
  [ -n "$before" ] || continue
  python3 - "$before/$program" "$dir" <<'PY' || status=1
import os, struct, sys
old, new = sys.argv[1], sys.argv[2]
def pixels(path):
    data = open(path, 'rb').read()
    offset, = struct.unpack_from('<I', data, 10)
    width, height = struct.unpack_from('<ii', data, 18)
    return width, height, data[offset:]
a = set(os.listdir(old)) if os.path.isdir(old) else set()
b = set(os.listdir(new))
bad = 0
for name in sorted(a | b):
    if name not in b:
        print('  missing now:', name); bad += 1; continue
    if name not in a:
        print('  new:', name); bad += 1; continue
    wa, ha, pa = pixels(os.path.join(old, name))
    wb, hb, pb = pixels(os.path.join(new, name))
    if (wa, ha) != (wb, hb):
        print('  size %dx%d -> %dx%d: %s' % (wa, ha, wb, hb, name)); bad += 1; continue
    stride = (wa * 3 + 3) & ~3
    diff = sum(1 for y in range(ha) for x in range(wa)
               if pa[y * stride + 3 * x:y * stride + 3 * x + 3] != pb[y * stride + 3 * x:y * stride + 3 * x + 3])
    if diff:
        print('  %d pixels differ: %s' % (diff, name)); bad += 1
print('  %d of %d pictures differ or are missing/new' % (bad, len(a | b)))
sys.exit(1 if bad else 0)
PY
done
exit $status
