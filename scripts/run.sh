#!/usr/bin/env bash
# Builds the program folder's deliverables (no tests) and starts the print server under Wine in its window.
#
# The print server runs in a program folder of its own, build/run (made on
# first use, its programs refreshed from build/bin at every start): the
# design, the language tables inside the programs, the device catalogue
# (ini\mcn_edition.rgs), an output machine of the built-in laser printer
# whose port is the file build/run/output/printed.prn, and the hot folder
# build/run/HotFolder. After the first administrator's registration a file
# copied into the hot folder prints to that file (switch on auto-output in
# the status bar, or choose Print).
#
# Without a display, a virtual screen (Xvfb) is started and named.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh" --run
export BUILD_DIR=${BUILD_DIR:-$top/build}
bin="$BUILD_DIR/bin"
run="$BUILD_DIR/run"

# A display of the user's own keeps its window manager (SUITE_X11_MANAGED
# =N for one without any); the virtual screen has none (wine-prefix.sh).
[ -z "${DISPLAY:-}" ] || export SUITE_X11_MANAGED=${SUITE_X11_MANAGED:-Y}
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
      export DISPLAY=":$n"
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      echo "No display: started a virtual screen (Xvfb) on DISPLAY=$DISPLAY"
      echo "  look at it with: DISPLAY=$DISPLAY import -window root screen.png"
      break
    fi
  done
fi
export SUITE_GRAPHICS=x11
source "$top/scripts/wine-prefix.sh"

# The program folder: programs, libraries and the design refreshed from the
# build; the data (users, jobs, settings, machine) kept between runs.
mkdir -p "$run"
cp -u "$bin"/*.dll "$bin"/Trnw6.exe "$bin"/CwTrnw6.rgs "$run"/
# The companion programs the print server starts, and their files.
for f in "$bin"/*.oem "$bin"/UnixStarter.exe "$bin"/Papyrate.exe "$bin"/Plasket.exe "$bin"/Brindak.exe "$bin"/Fleetbook.exe \
         "$bin"/Quorvel.exe "$bin"/Aidwell.exe "$bin"/ZURezodod.rgs; do
  [ -e "$f" ] && cp -u "$f" "$run"/
done
# ini holds the device catalogue of the build (the menu and toolbar files
# the program writes there are its own and stay).
for d in design varnic_design Zentara Brindak Nesting Imbx ini; do
  [ -d "$bin/$d" ] && mkdir -p "$run/$d" && cp -ru "$bin/$d/." "$run/$d/"
done
if [ ! -f "$run/Printer/HV527KZ.dll" ]; then
  (cd "$bin" && /usr/lib/wine/wine64 trnw6_prepare.exe "Z:${run//\//\\}")
fi
echo "Hot folder: $run/HotFolder"
echo "Output:     $run/output/printed.prn (the printer's file port)"
cd "$run"
/usr/lib/wine/wine64 Trnw6.exe "$@"
