#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, once.
set -euo pipefail
pkgs=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
      wine64 ghostscript googletest xvfb xauth locales)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -q
  # With recommended packages: Wine's fonts and support libraries come along.
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
# Wine opens Japanese file names only when this Unix locale exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
  $sudo_cmd localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

# --- libpng for the PNG loader plug-in ---------------------------------------
# Built for the MinGW target from Debian's own source package (upstream source
# with Debian's patches) and installed into the MinGW sysroot beside zlib.
# Nothing of libpng is kept in the repository.
mingw_root=/usr/x86_64-w64-mingw32
suite_top=$(cd "$(dirname "$0")/.." && pwd)
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
# dpkg-source unpacks the source package; tiffinfo reads the .kxb files in the tests.
for p in dpkg-dev libtiff-tools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "$p"
done
if [ ! -f "$mingw_root/lib/libpng16.a" ] || [ ! -f "$mingw_root/include/png.h" ]; then
  if ! apt-get source --print-uris libpng1.6 >/dev/null 2>&1; then
    # A deb-src line for the mirror the machine already uses.
    mirror=$( { grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null || true
                grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null || true; } |
              grep -oE 'https?://[^ ]+/debian/?' | head -n1 || true)
    if [ -z "$mirror" ]; then
      echo "setup: no Debian mirror configured for apt; cannot fetch libpng's source" >&2
      exit 1
    fi
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" | $sudo_cmd tee /etc/apt/sources.list.d/suite-src.sources >/dev/null
    $sudo_cmd apt-get update -q
  fi
  work=$(mktemp -d)
  (
    cd "$work"
    apt-get source --download-only libpng1.6
    dpkg-source -x --no-check ./libpng1.6_*.dsc src
    cmake -S src -B build -DCMAKE_TOOLCHAIN_FILE="$suite_top/cmake/mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$mingw_root" \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DZLIB_INCLUDE_DIR="$mingw_root/include" -DZLIB_LIBRARY="$mingw_root/lib/libz.a" \
      -DCMAKE_CROSSCOMPILING_EMULATOR=
    cmake --build build -j "$(nproc)"
    $sudo_cmd cmake --install build
  )
  rm -rf "$work"
fi
# --- end libpng ----------------------------------------------------------------

# --- loopback test servers of Base's network tests -----------------------------
# Debian's pyftpdlib (run with Debian's /usr/bin/python3) for the FTP server,
# openssl for the HTTPS server's self-signed certificate.
net_missing=()
for p in python3-pyftpdlib openssl; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || net_missing+=("$p")
done
if [ ${#net_missing[@]} -gt 0 ]; then
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${net_missing[@]}"
fi
# --- end loopback test servers ---------------------------------------------------

# --- LibreOffice for the document converter Papyrate -------------------------
# Papyrate turns .doc and .xls files into PostScript with LibreOffice in
# headless mode; the document loader's tests convert real documents with it.
office_missing=()
for p in libreoffice-writer-nogui libreoffice-calc-nogui; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || office_missing+=("$p")
done
if [ ${#office_missing[@]} -gt 0 ]; then
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${office_missing[@]}"
fi
# --- end LibreOffice ------------------------------------------------------------

# --- Japanese font for the Wine prefixes -----------------------------------------
# Wine's own fonts have no Japanese face with Latin letters: without one,
# Latin letters inside Japanese texts are boxes. IPA Gothic has both; the
# prefixes (scripts/wine-prefix.sh) substitute it for the faces the suite asks for.
if ! dpkg-query -W -f='${Status}' fonts-ipafont-gothic 2>/dev/null | grep -q 'install ok installed'; then
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends fonts-ipafont-gothic
fi
# --- end Japanese font -----------------------------------------------------------
