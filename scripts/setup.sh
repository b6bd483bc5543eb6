#!/usr/bin/env bash
# Installs what the build needs on Debian 12, once; with --tests also what
# only the tests and benchmarks need (lcms2, the colour reference).
set -euo pipefail
for_tests=0
[ "${1:-}" = --tests ] && for_tests=1

# Root runs apt-get itself; anyone else through sudo.
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd=sudo

# Every Debian package the build, the tests and the run command need, in one
# list. "lean:" installs a package without its recommended packages; the
# others bring theirs (Wine's X and TLS libraries come that way). Every
# font the tests and the run command rely on is named here: a Wine
# installed earlier without its recommended packages brings none.
packages=(
  cmake make g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
  wine64 ghostscript googletest xvfb xauth locales
  # dpkg-source unpacks the libpng source package built below
  lean:dpkg-dev
  # tiffinfo reads the .kxb files in the tests
  lean:libtiff-tools
  # loopback FTP server and the HTTPS server's certificate of Base's network tests
  lean:python3-pyftpdlib lean:openssl
  # LibreOffice turns .doc and .xls files into PostScript for the document converter
  lean:libreoffice-writer-nogui lean:libreoffice-calc-nogui
  # a Japanese face with Latin letters for the Wine prefixes (wine-prefix.sh
  # substitutes it for the faces the suite asks for)
  lean:fonts-ipafont-gothic
  # Latin TrueType faces of the font tests
  lean:fonts-dejavu-core
  # Latin faces for the prefixes (wine-prefix.sh substitutes Liberation Sans
  # for Tahoma and Arial); Debian's Wine does not read the fonts-wine folder
  lean:fonts-liberation
)
missing_full=()
missing_lean=()
for entry in "${packages[@]}"; do
  name=${entry#lean:}
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' && continue
  if [ "$name" = "$entry" ]; then missing_full+=("$name"); else missing_lean+=("$name"); fi
done
if [ $((${#missing_full[@]} + ${#missing_lean[@]})) -gt 0 ]; then
  echo "setup: installing ${missing_full[*]} ${missing_lean[*]}"
  $sudo_cmd apt-get update -q
  if [ ${#missing_full[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing_full[@]}"
  fi
  if [ ${#missing_lean[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing_lean[@]}"
  fi
fi

# Wine opens Japanese file names only when this Unix locale exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  $sudo_cmd localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

# Unpacks Debian's source package $1 into the folder $2 (upstream source with
# Debian's patches), adding a deb-src line for the machine's mirror once.
debian_source() {
  if ! apt-get source --print-uris "$1" >/dev/null 2>&1; then
    mirror=$( { grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null || true
                grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null || true; } |
              grep -oE 'https?://[^ ]+/debian/?' | head -n1 || true)
    if [ -z "$mirror" ]; then
      echo "setup: no Debian mirror configured for apt; cannot fetch the source of $1" >&2
      exit 1
    fi
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" | $sudo_cmd tee /etc/apt/sources.list.d/suite-src.sources >/dev/null
    $sudo_cmd apt-get update -q
  fi
  (cd "$(dirname "$2")" && apt-get source --download-only "$1" && dpkg-source -x --no-check ./"$1"_*.dsc "$(basename "$2")")
}

mingw_root=/usr/x86_64-w64-mingw32
suite_top=$(cd "$(dirname "$0")/.." && pwd)

# --- libpng for the PNG loader plug-in ---------------------------------------
# Built for the MinGW target and installed into the MinGW sysroot beside
# zlib. Nothing of libpng is kept in the repository.
if [ ! -f "$mingw_root/lib/libpng16.a" ] || [ ! -f "$mingw_root/include/png.h" ]; then
  work=$(mktemp -d)
  debian_source libpng1.6 "$work/src"
  (
    cd "$work"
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

# --- lcms2, the colour reference of Tintra's benchmark and tests --------------
# Built for the MinGW target, static, and installed into the MinGW sysroot.
# Only Tintra's benchmark and its comparison test link it; no deliverable does.
if [ "$for_tests" = 1 ] && { [ ! -f "$mingw_root/lib/liblcms2.a" ] || [ ! -f "$mingw_root/include/lcms2.h" ]; }; then
  work=$(mktemp -d)
  debian_source lcms2 "$work/src"
  (
    cd "$work/src"
    ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$mingw_root" \
      --enable-static --disable-shared --without-jpeg --without-tiff --without-zlib
    make -C src -j "$(nproc)"
    $sudo_cmd make -C src install
    $sudo_cmd make -C include install
  )
  rm -rf "$work"
fi
# --- end lcms2 -----------------------------------------------------------------
