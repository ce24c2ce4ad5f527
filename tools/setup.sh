#!/bin/sh
# Installs, by Debian package name, everything a fresh machine needs to build
# and test the project: native and cross compilers, the libraries the engine
# and host use, Wine and a virtual display. Quick when everything is present.
# The FreeHEP SWF writer's package declares none of the FreeHEP libraries it
# needs, so they are listed here one by one (the Java movies test).
set -e

PACKAGES="cmake ninja-build g++ ccache
g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
zlib1g-dev libz-mingw-w64-dev
googletest libgtest-dev
libboost-regex1.81-dev nlohmann-json3-dev
wine wine64 xvfb xauth
clang-14 libclang-rt-14-dev
pkg-config libgcrypt20-dev libgcrypt-mingw-w64-dev
python3-pycryptodome libedit-dev dpkg-dev make python3-dnslib
python3-pyftpdlib python3-aiosmtpd dovecot-core dovecot-pop3d
libjpeg-dev libpng-dev libtiff-dev libgif-dev imagemagick pulseaudio pulseaudio-utils sox
cups cups-client printer-driver-cups-pdf poppler-utils
default-jdk-headless fonts-dejavu-core libfreehep-graphicsio-swf-java libfreehep-graphicsio-java
libfreehep-graphics2d-java libfreehep-graphicsbase-java libfreehep-io-java libfreehep-util-java"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    # A stale list (the i386 one has been) must not stop the install of the rest.
    $SUDO apt-get update -qq || echo "setup: apt-get update reported a problem; installing with the lists there are"
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# 32-bit Wine runs the x86 build's tests. Wine prefixes made before it was
# installed stop working; tools/wine-run.sh makes those again. When the i386
# packages cannot be had, the x86 tests are skipped (run-tests.sh says so).
if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "setup: installing wine32:i386"
    if ! { $SUDO dpkg --add-architecture i386 && $SUDO apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends wine32:i386; } \
        >/tmp/kelpo-wine32-install.log 2>&1; then
        echo "setup: wine32:i386 could not be installed (see /tmp/kelpo-wine32-install.log); the x86 tests will be skipped"
    fi
fi

# The Windows builds' libgcrypt, reduced to what the programs use (without it
# they link Debian's complete one), and the picture codecs of Image: built
# once per machine from Debian's source packages.
"$(dirname "$0")/build-windows-libraries.sh" ||
    echo "setup: the reduced libgcrypt could not be built; the Windows builds use Debian's complete one"
