#!/bin/sh
# Builds, once per machine, the libraries the Windows programs take from
# Debian's own source packages rather than from its mingw-w64 binary
# packages, into a cache outside the tree:
#   ${KELPO_DEPS:-~/.cache/kelpo-deps}/<triple>/{include,lib}
# libgcrypt: Debian's mingw-w64 build has every cipher, digest and key
# algorithm, about 1.2 MB of each program; the projector needs Triple DES,
# Blowfish and MD5 (HMAC-MD5 for mail). This build keeps those and what the
# library itself cannot link without (ChaCha20, BLAKE2, ECC), which makes
# every projector about 0.8 MB smaller. When the source cannot be fetched,
# the builds use Debian's binary package as before.
# libjpeg, libpng, libtiff and giflib: the Image class's codecs. Debian has
# no mingw-w64 packages of them; these are static and built for size with
# only what Image uses (8-bit JPEG without the TurboJPEG API, SIMD or
# arithmetic coding; PNG read and write; TIFF with its own and zlib's
# compressions only; the GIF decoder).
# libffi: the calls of the Dll class. Static and built for size, without
# the raw and Java interfaces nor static trampolines (closures are not used).
#   usage: tools/build-windows-libraries.sh   (run by tools/setup.sh)
set -e
deps=${KELPO_DEPS:-$HOME/.cache/kelpo-deps}
here=$(cd "$(dirname "$0")/.." && pwd)
triples="x86_64-w64-mingw32 i686-w64-mingw32"
# Each library's stamp names its configuration; a different one builds again.
gcrypt_stamp=libgcrypt-des-blowfish-md5
jpeg_stamp=libjpeg-8bit-nosimd-os
png_stamp=libpng-os
tiff_stamp=libtiff-zlib-os
gif_stamp=giflib-decoder-os
ffi_stamp=libffi-static-os

# The source package each library is built from.
package_of() {
    case $1 in
        libgcrypt.a) echo libgcrypt20 ;; libjpeg.a) echo libjpeg-turbo ;; libpng.a) echo libpng1.6 ;;
        libtiff.a) echo tiff ;; libgif.a) echo giflib ;; libffi.a) echo libffi ;;
    esac
}
# newest PACKAGE: the newest version of the source package that the package
# lists name (nothing without lists).
newest() { apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | head -1; }
# record_stamp FILE SOURCE PACKAGE: a stamp holds the version built and the
# newest version the lists named then.
record_stamp() {
    { dpkg-parsechangelog -l "$2/debian/changelog" -S Version 2>/dev/null || echo unknown
      newest "$3"; } > "$1"
}
# built LIBRARY STAMP: the library and its stamp are there for both triples,
# and the lists name no newer source version than when it was built (the
# cache is keyed by configuration, package version and target).
built() {
    listed=$(newest "$(package_of "$1")")
    for triple in $triples; do
        [ -f "$deps/$triple/lib/$1" ] && [ -f "$deps/$triple/.$2" ] || return 1
        [ -z "$listed" ] || [ "$(sed -n 2p "$deps/$triple/.$2")" = "$listed" ] || return 1
    done
}
if built libgcrypt.a $gcrypt_stamp && built libjpeg.a $jpeg_stamp && built libpng.a $png_stamp &&
    built libtiff.a $tiff_stamp && built libgif.a $gif_stamp && built libffi.a $ffi_stamp; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# apt-get source needs source indexes; Debian images often ship without them.
if ! apt-get source --print-uris libgcrypt20 >/dev/null 2>&1; then
    list=/etc/apt/sources.list.d/kelpo-debian-sources.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $SUDO tee "$list" >/dev/null
        $SUDO apt-get update -qq || true
    fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# fetch PACKAGE FOLDER: unpacks Debian's source package and prints its folder.
# The newest version listed may not be served yet (a security update whose
# sources the mirror lacks): the other versions the index lists are tried,
# newest first.
fetch() {
    if ! (cd "$work" && apt-get source -qq "$1" >/dev/null 2>&1); then
        for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV | uniq); do
            (cd "$work" && apt-get source -qq "$1=$version" >/dev/null 2>&1) && break
        done
    fi
    ls -d "$work/$2"-*/ 2>/dev/null | head -1 | grep . || return 1
}
# The project's cross toolchains (the libraries are C: any thread model does).
toolchain() {
    case $1 in x86_64-*) echo "$here/cmake/toolchain-mingw64.cmake" ;;
        *) echo "$here/cmake/toolchain-mingw32.cmake" ;; esac
}
# Size over speed: every projector carries these.
cflags="-Os -ffunction-sections -fdata-sections -DNDEBUG"

build_gcrypt() {
    source=$(fetch libgcrypt20 libgcrypt20) || {
        echo "build-windows-libraries: libgcrypt's source is not available; the Windows builds use Debian's complete libgcrypt"
        return 0
    }
    for triple in $triples; do
        echo "build-windows-libraries: libgcrypt for $triple"
        mkdir -p "$work/gcrypt-$triple"
        (
            cd "$work/gcrypt-$triple"
            "$source/configure" --host="$triple" --prefix="$deps/$triple" \
                --enable-static --disable-shared --disable-doc --disable-asm --disable-jent-support \
                --enable-ciphers="des blowfish chacha20" --enable-digests="md5 blake2" \
                --enable-pubkey-ciphers="ecc" --with-libgpg-error-prefix="/usr/$triple" >/dev/null 2>&1
            # The library only: the bundled tools do not link with a reduced
            # set of algorithms.
            for dir in compat mpi cipher random; do make -j2 -C "$dir" >/dev/null 2>&1; done
            make -C src libgcrypt.la >/dev/null 2>&1
            mkdir -p "$deps/$triple/lib" "$deps/$triple/include"
            cp src/.libs/libgcrypt.a "$deps/$triple/lib/"
            cp src/gcrypt.h "$deps/$triple/include/"
            record_stamp "$deps/$triple/.$gcrypt_stamp" "$source" libgcrypt20
        )
    done
}

build_jpeg() {
    source=$(fetch libjpeg-turbo libjpeg-turbo) || return 1
    for triple in $triples; do
        echo "build-windows-libraries: libjpeg for $triple"
        cmake -S "$source" -B "$work/jpeg-$triple" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$triple")" \
            -DCMAKE_INSTALL_PREFIX="$deps/$triple" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_FLAGS_RELEASE="$cflags" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
            -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_12BIT=OFF -DWITH_ARITH_ENC=OFF \
            -DWITH_ARITH_DEC=OFF -DWITH_JAVA=OFF >/dev/null &&
            cmake --build "$work/jpeg-$triple" -j2 --target jpeg-static >/dev/null &&
            mkdir -p "$deps/$triple/lib" "$deps/$triple/include" &&
            cp "$work/jpeg-$triple/libjpeg.a" "$deps/$triple/lib/" &&
            cp "$work/jpeg-$triple/jconfig.h" "$source/jpeglib.h" "$source/jmorecfg.h" \
                "$source/jerror.h" "$deps/$triple/include/" &&
            record_stamp "$deps/$triple/.$jpeg_stamp" "$source" libjpeg-turbo
    done
}

# libpng and giflib are a handful of C files: compiled straight into an archive.
archive() {  # archive TRIPLE NAME FILES...
    triple=$1 name=$2
    shift 2
    mkdir -p "$work/$name-$triple"
    for file in "$@"; do
        "$triple-gcc" $cflags $extra -c "$file" -o "$work/$name-$triple/$(basename "$file" .c).o" ||
            return 1
    done
    mkdir -p "$deps/$triple/lib" "$deps/$triple/include"
    rm -f "$deps/$triple/lib/$name.a"
    "$triple-ar" rcs "$deps/$triple/lib/$name.a" "$work/$name-$triple"/*.o
}

build_png() {
    source=$(fetch libpng1.6 libpng1.6) || return 1
    cp "$source/scripts/pnglibconf.h.prebuilt" "$source/pnglibconf.h"
    for triple in $triples; do
        echo "build-windows-libraries: libpng for $triple"
        extra="-I$source -I/usr/$triple/include"
        archive "$triple" libpng $(for f in png pngerror pngget pngmem pngpread pngread pngrio \
            pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
            echo "$source/$f.c"; done) &&
                cp "$source/png.h" "$source/pngconf.h" "$source/pnglibconf.h" "$deps/$triple/include/" &&
            record_stamp "$deps/$triple/.$png_stamp" "$source" libpng1.6
    done
}

build_gif() {
    source=$(fetch giflib giflib) || return 1
    for triple in $triples; do
        echo "build-windows-libraries: giflib for $triple"
        extra="-I$source"
        archive "$triple" libgif "$source/dgif_lib.c" "$source/gif_err.c" "$source/gifalloc.c" \
            "$source/gif_hash.c" "$source/openbsd-reallocarray.c" &&
            cp "$source/gif_lib.h" "$deps/$triple/include/" &&
            record_stamp "$deps/$triple/.$gif_stamp" "$source" giflib
    done
}

build_tiff() {
    source=$(fetch tiff tiff) || return 1
    off=""
    for feature in cxx jbig jpeg old-jpeg lzma zstd webp lerc libdeflate pixarlog logluv mdi \
        next thunder tiff-tools tiff-tests tiff-contrib tiff-docs; do
        off="$off -D$feature=OFF"
    done
    for triple in $triples; do
        echo "build-windows-libraries: libtiff for $triple"
        # shellcheck disable=SC2086
        cmake -S "$source" -B "$work/tiff-$triple" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$triple")" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$cflags" -DBUILD_SHARED_LIBS=OFF \
            -DZLIB_USE_STATIC_LIBS=ON -Dzlib=ON $off >/dev/null &&
            cmake --build "$work/tiff-$triple" -j2 --target tiff >/dev/null &&
            mkdir -p "$deps/$triple/lib" "$deps/$triple/include" &&
            cp "$work/tiff-$triple/libtiff/libtiff.a" "$deps/$triple/lib/" &&
            cp "$source/libtiff/tiff.h" "$source/libtiff/tiffio.h" "$source/libtiff/tiffvers.h" \
                "$work/tiff-$triple/libtiff/tiffconf.h" \
                "$deps/$triple/include/" &&
            record_stamp "$deps/$triple/.$tiff_stamp" "$source" tiff
    done
}

build_ffi() {
    source=$(fetch libffi libffi) || return 1
    for triple in $triples; do
        echo "build-windows-libraries: libffi for $triple"
        mkdir -p "$work/ffi-$triple"
        (
            cd "$work/ffi-$triple" &&
                "$source/configure" --host="$triple" --prefix="$work/ffi-$triple/out" \
                    --enable-static --disable-shared --disable-docs --disable-multi-os-directory \
                    --disable-raw-api --disable-exec-static-tramp CFLAGS="$cflags" >/dev/null 2>&1 &&
                make -j2 >/dev/null 2>&1 && make install >/dev/null 2>&1 &&
                mkdir -p "$deps/$triple/lib" "$deps/$triple/include" &&
                cp out/lib/libffi.a "$deps/$triple/lib/" &&
                cp out/include/ffi.h out/include/ffitarget.h "$deps/$triple/include/" &&
                record_stamp "$deps/$triple/.$ffi_stamp" "$source" libffi
        ) || return 1
    done
}

built libgcrypt.a $gcrypt_stamp || build_gcrypt
# Without these the Windows builds leave Image out: report and go on.
built libjpeg.a $jpeg_stamp || build_jpeg || true
built libpng.a $png_stamp || build_png || true
built libtiff.a $tiff_stamp || build_tiff || true
built libgif.a $gif_stamp || build_gif || true
built libffi.a $ffi_stamp || build_ffi || true
for lib in jpeg png tiff gif; do
    eval "stamp=\$${lib}_stamp"
    built "lib$lib.a" "$stamp" ||
        echo "build-windows-libraries: lib$lib could not be built; the Windows builds leave Image out"
done
built libffi.a $ffi_stamp ||
    echo "build-windows-libraries: libffi could not be built; the Windows builds need it for Dll"
