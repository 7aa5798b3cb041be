#!/bin/bash
# Builds the libraries of the web engine (FreeImage and what Debian's libfreeimage links for the
# formats the page reads, Little CMS, libheif and libjxl with their decoders) with emscripten,
# from Debian 12's source packages, into a cache outside the clone keyed by the versions and
# flags. A second run finds them and returns.
# Prints the prefix (include/, lib/) on its last line.
#   bash scripts/build-web-deps.sh            build or find them
#   ZELVIK_WEB_DEPS=DIR                       the cache folder (default ~/.cache/zelvik-web-deps)
set -euo pipefail
umask 022
# Emscripten runs its JavaScript tools with node, which finds Debian's modules (acorn) here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ZELVIK_JOBS:-6}

# The source packages, as Debian 12 ships them (the point release's versions: the archive's
# deb-src keeps those, not the security ones; the decoders give the same pixels).
packages=(
  "zlib=1:1.2.13.dfsg-1"
  "libjpeg-turbo=1:2.1.5-2"
  "libpng1.6=1.6.39-2+deb12u5"
  "libwebp=1.2.4-0.2+deb12u1"
  "tiff=4.5.0-6+deb12u4"
  "lcms2=2.14-2+deb12u1"
  "imath=3.1.6-1"
  "openexr=3.1.5-5"
  "openjpeg2=2.5.0-2+deb12u3"
  "libraw=0.20.2-2.1+deb12u1"
  "jxrlib=1.2~git20170615.f752187-5"
  "freeimage=3.18.0+ds2-9+deb12u1"
)

# HEIC and AVIF: libheif with the decoders the native library reads them with (libde265 for
# HEVC, dav1d for AV1); JPEG XL: libjxl with brotli and highway, which it is built on.
packages+=(
  "libde265=1.0.11-1+deb12u2"
  "dav1d=1.0.0-2+deb12u1"
  "libheif=1.15.1-1+deb12u1"
  "brotli=1.0.9-2"
  "highway=1.0.3-3+deb12u1"
  "jpeg-xl=0.7.0-10+deb12u1"
)
# One set of flags for every library: a library built without -pthread links silently into a
# threaded program and turns C++ exceptions into traps. -O2 as Debian builds them.
flags="-O2 -pthread -fexceptions"

command -v emcc >/dev/null || { echo "build-web-deps: emcc is missing (apt-get install emscripten)" >&2; exit 1; }
command -v meson >/dev/null || { echo "build-web-deps: meson is missing (apt-get install meson)" >&2; exit 1; }
emversion=$(emcc --version | head -1)
key=$( (printf '%s\n' "${packages[@]}" "$flags" "$emversion"; cat "$0" "$here"/web/deps/*) | sha256sum | cut -c1-16)
cache=${ZELVIK_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvik-web-deps}
prefix=$cache/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# The source packages come from the same archive as the binary ones.
if ! apt-get source --print-uris freeimage >/dev/null 2>&1; then
  cat > /etc/apt/sources.list.d/zelvik-web-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

work=$cache/work-$key
# A run that stopped half way goes on from the last library it finished.
mkdir -p "$work" "$prefix/include" "$prefix/lib"
cd "$work"
if [ ! -f unpacked ]; then
  if ! apt-get source --only-source --download-only "${packages[@]}" >download.log 2>&1; then
    # The archive answers 404 for jxrlib's Debian part (jxrlib_*.debian.tar.xz); its upstream
    # tarball comes, and is unpacked below once its digest matches the .dsc's. Anything else
    # missing stops the build.
    others=$(grep '^E: ' download.log | grep -v -e '^E: Failed to fetch some archives' \
             -e '/jxrlib_[^ ]*\.debian\.tar\.xz ' || true)
    [ -z "$others" ] || { cat download.log >&2; exit 1; }
  fi
  for dsc in *.dsc; do
    if [ -f "$(basename "$dsc" .dsc).debian.tar.xz" ] || ! grep -q '\.debian\.tar' "$dsc"; then
      dpkg-source -x --no-check "$dsc" >/dev/null
    else
      orig=$(sed -n 's/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\.orig\.tar\.[a-z]*\)$/\1  \2/p' "$dsc")
      [ -n "$orig" ] && echo "$orig" | sha256sum -c --quiet - ||
        { echo "build-web-deps: ${dsc%.dsc}: no Debian part and no upstream tarball matching the .dsc" >&2; exit 1; }
      name=${dsc%.dsc}
      mkdir -p "${name/_/-}" && tar -xf "$(echo "$orig" | cut -d' ' -f3)" -C "${name/_/-}" --strip-components=1
    fi
  done
  touch unpacked
fi

export CFLAGS="$flags" CXXFLAGS="$flags"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
              -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix")
cm() {  # source folder, then its options
  local src=$1; shift
  [ -f "$src/build-web/installed" ] && return
  emcmake cmake -S "$src" -B "$src/build-web" "${cmake_common[@]}" "$@" >"$src.configure.log" 2>&1 ||
    { tail -40 "$src.configure.log" >&2; exit 1; }
  cmake --build "$src/build-web" -j "$jobs" >"$src.build.log" 2>&1 || { tail -40 "$src.build.log" >&2; exit 1; }
  cmake --install "$src/build-web" >/dev/null
  touch "$src/build-web/installed"
}
# Compiles each source into OUT (one object a source, named by its path), $jobs at a time, then
# archives them into the library named (a run that stopped keeps the libraries it finished).
#   compile_into OUT LIBRARY FLAGS... -- SOURCES...
compile_into() {
  local out=$1 library=$2 compile=()
  shift 2
  [ -f "$library" ] && return
  while [ "$1" != -- ]; do compile+=("$1"); shift; done
  shift
  mkdir -p "$out"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'out=$1; src=$2; shift 2; o=$out/$(echo "$src" | sha1sum | cut -c1-12).o
     case "$src" in *.c) emcc "$@" -c "$src" -o "$o";; *) em++ "$@" -c "$src" -o "$o";; esac ||
     { echo "failed: $src" >&2; exit 255; }' _ "$out" {} "${compile[@]}"
  rm -f "$library.part"
  emar rcs "$library.part" "$out"/*.o
  mv "$library.part" "$library"
}

echo "build-web-deps: zlib" >&2
[ -f "$prefix/lib/libz.a" ] || (cd zlib-*/ && emconfigure ./configure --static --prefix="$prefix" >../zlib.log 2>&1 && emmake make -j "$jobs" libz.a >>../zlib.log 2>&1 &&
  make install-libLTLIBRARIES install-HEADERS >/dev/null 2>&1 || { cp libz.a "$prefix/lib/"; cp zlib.h zconf.h "$prefix/include/"; })
echo "build-web-deps: libjpeg-turbo" >&2
# No SIMD in wasm; its check of size_t's width misreads emscripten's answer.
cm libjpeg-turbo-*/ -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DSIZE_T=4 -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
echo "build-web-deps: libpng" >&2
cm libpng1.6-*/ -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: libwebp" >&2
cm libwebp-*/ -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
  -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF -DWEBP_ENABLE_SIMD=OFF -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: libtiff" >&2
# zlib and JPEG inside TIFF, as the pictures people have use; the rarer codecs are left out.
cm tiff-*/ -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF \
  -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Dcxx=OFF -DSIZEOF_SIZE_T=4 -DHAVE_SIZEOF_SIZE_T=TRUE -DZLIB_ROOT="$prefix" -DJPEG_INCLUDE_DIR="$prefix/include" \
  -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: lcms2" >&2
# Its sources compiled as they are (its configure script wants to run what it compiles).
lcms_src=$(echo lcms2-*/)
compile_into lcms2-build "$prefix/lib/liblcms2.a" $flags -I"$lcms_src/include" -- "$lcms_src"/src/*.c
cp "$lcms_src/include/lcms2.h" "$lcms_src/include/lcms2_plugin.h" "$prefix/include/"
echo "build-web-deps: Imath" >&2
cm imath-*/ -DBUILD_TESTING=OFF -DPYTHON=OFF -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: OpenEXR" >&2
# As Debian configures it (threads on, zlib and Imath from here), without tools and examples.
cm openexr-*/ -DBUILD_TESTING=OFF -DOPENEXR_BUILD_TOOLS=OFF -DOPENEXR_INSTALL_TOOLS=OFF -DOPENEXR_INSTALL_EXAMPLES=OFF \
  -DDOCS=OFF -DOPENEXR_INSTALL_PKG_CONFIG=OFF -DZLIB_ROOT="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: OpenJPEG" >&2
# The library as Debian configures it, without its programs (codec tools, JPIP, JP3D) and tests.
cm openjpeg2-*/ -DBUILD_CODEC=OFF -DBUILD_JPIP=OFF -DBUILD_JPWL=OFF -DBUILD_MJ2=OFF -DBUILD_JP3D=OFF -DBUILD_TESTING=OFF \
  -DBUILD_STATIC_LIBS=ON -DBUILD_THIRDPARTY=OFF -DBUILD_DOC=OFF -DOPENJPEG_INSTALL_LIB_DIR=lib
echo "build-web-deps: LibRaw" >&2
# The library's sources, with the options Debian's configure finds: JPEG (lossy DNG) and Little
# CMS. Debian's also uses OpenMP, which emscripten lacks: it only shares the same work out.
raw_src=$(echo libraw-*/)
mapfile -t raw_sources < <(sed -n '/^lib_libraw_a_SOURCES/,/[^\\]$/p' "$raw_src/Makefile.am" | grep -o 'src/[^ ]*\.cpp' |
                           sed "s|^|$raw_src|")
compile_into libraw-build "$prefix/lib/libraw.a" $flags -DUSE_JPEG -DUSE_JPEG8 -DUSE_LCMS2 -I"$raw_src" -I"$prefix/include" -w \
  -- "${raw_sources[@]}"
mkdir -p "$prefix/include/libraw"
cp "$raw_src"/libraw/*.h "$prefix/include/libraw/"
echo "build-web-deps: jxrlib" >&2
# Its two libraries as its Makefile makes them (the codec, and the glue FreeImage calls), the
# headers where Debian puts them. (JXRTranscode.c declares StrIODecTerm and StrIOEncTerm void
# where they return Int, which the engine's link warns of: only transcoding, which FreeImage
# never asks for, calls them through that declaration.)
jxr_src=$(echo jxrlib-*/)
jxr_flags=($flags -I"$jxr_src" -I"$jxr_src/common/include" -I"$jxr_src/image/sys" -I"$jxr_src/jxrgluelib" -D__ANSI__
           -DDISABLE_PERF_MEASUREMENT -w)
compile_into jxr-build "$prefix/lib/libjpegxr.a" "${jxr_flags[@]}" -- \
  "$jxr_src"/image/sys/{adapthuff,image,strcodec,strPredQuant,strTransform,perfTimerANSI}.c \
  "$jxr_src"/image/decode/{decode,postprocess,segdec,strdec,strInvTransform,strPredQuantDec,JXRTranscode}.c \
  "$jxr_src"/image/encode/{encode,segenc,strenc,strFwdTransform,strPredQuantEnc}.c
compile_into jxrglue-build "$prefix/lib/libjxrglue.a" "${jxr_flags[@]}" -- \
  "$jxr_src"/jxrgluelib/{JXRGlue,JXRMeta,JXRGluePFC,JXRGlueJxr}.c
mkdir -p "$prefix/include/jxrlib"
cp "$jxr_src"/jxrgluelib/{JXRGlue,JXRMeta}.h "$jxr_src"/common/include/*.h "$jxr_src"/image/sys/windowsmediaphoto.h \
  "$prefix/include/jxrlib/"
echo "build-web-deps: FreeImage" >&2
# The sources Debian compiles, with its flags and its libraries in place of the copies FreeImage
# carries; JPEGTransform (lossless JPEG turns, needing jpegtran's code) is left out: nothing
# here calls it. TIFF's half floats come from Imath.
fi_src=$(echo freeimage-*/)
fi_sources=()
for f in "$fi_src"/Source/FreeImage/*.cpp "$fi_src"/Source/FreeImage/*.c "$fi_src"/Source/FreeImageToolkit/*.cpp \
         "$fi_src"/Source/Metadata/*.cpp; do
  [ "$(basename "$f")" = JPEGTransform.cpp ] || fi_sources+=("$f")
done
compile_into fi-build "$prefix/lib/libfreeimage.a" $flags -fvisibility=hidden -DOPJ_STATIC -DNO_LCMS -DDISABLE_PERF_MEASUREMENT \
  -D__ANSI__ -I"$fi_src/Source" -I"$fi_src/Source/Metadata" -I"$fi_src/Source/FreeImageToolkit" -I"$prefix/include" \
  -I"$prefix/include/Imath" -I"$prefix/include/OpenEXR" -I"$prefix/include/openjpeg-2.5" -I"$prefix/include/libraw" \
  -I"$prefix/include/jxrlib" -w -- "${fi_sources[@]}"
cp "$fi_src/Source/FreeImage.h" "$prefix/include/"
mkdir -p "$prefix/share/licenses"
cp "$fi_src/license-fi.txt" "$prefix/share/licenses/FreeImage.txt"

# HEIC, AVIF and JPEG XL, decoders only; what they look up with pkg-config is what is built here.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
echo "build-web-deps: libde265" >&2
cm libde265-*/ -DENABLE_SDL=OFF -DDISABLE_SSE=ON -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: dav1d" >&2
dav1d_src=$(echo dav1d-*/)
if [ ! -f "$dav1d_src/build-web/installed" ]; then
  quoted=$(printf "'%s', " $flags)
  cat > emscripten.cross <<CROSS
[binaries]
c = 'emcc'
cpp = 'em++'
ar = 'emar'
ranlib = 'emranlib'
strip = 'emstrip'

[built-in options]
c_args = [${quoted%, }]
cpp_args = [${quoted%, }]
c_link_args = ['-pthread']

[host_machine]
system = 'emscripten'
cpu_family = 'wasm32'
cpu = 'wasm32'
endian = 'little'
CROSS
  rm -rf "$dav1d_src/build-web"
  # No assembly in wasm; 8- and 16-bit pictures, as the native library reads.
  meson setup "$dav1d_src/build-web" "$dav1d_src" --cross-file emscripten.cross --prefix="$prefix" --libdir=lib \
    --buildtype=plain --default-library=static -Denable_asm=false -Denable_tools=false -Denable_tests=false \
    -Denable_examples=false -Dxxhash_muxer=disabled >"${dav1d_src%/}.configure.log" 2>&1 ||
    { tail -40 "${dav1d_src%/}.configure.log" >&2; exit 1; }
  ninja -C "$dav1d_src/build-web" -j "$jobs" >"${dav1d_src%/}.build.log" 2>&1 || { tail -40 "${dav1d_src%/}.build.log" >&2; exit 1; }
  meson install -C "$dav1d_src/build-web" >/dev/null
  touch "$dav1d_src/build-web/installed"
fi
echo "build-web-deps: libheif" >&2
# As Debian builds it (the codecs built in, header compression), without encoders or plugins.
heif_src=$(echo libheif-*/)
if [ ! -f "$heif_src/web-patched" ]; then
  patch -d "$heif_src" -p1 <"$here/web/deps/libheif-web.patch" >/dev/null
  touch "$heif_src/web-patched"
fi
cm "$heif_src" -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF -DWITH_LIBDE265=ON -DWITH_DAV1D=ON -DWITH_X265=OFF \
  -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF -DWITH_DEFLATE_HEADER_COMPRESSION=ON \
  -DZLIB_ROOT="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: brotli" >&2
# Its CMake build installs nothing under emscripten: its three libraries compiled as they are.
brotli_src=$(echo brotli-*/)c
for part in common dec enc; do
  compile_into "brotli$part-build" "$prefix/lib/libbrotli$part.a" $flags -I"$brotli_src/include" -- "$brotli_src/$part"/*.c
done
cp -r "$brotli_src/include/brotli" "$prefix/include/"
echo "build-web-deps: highway" >&2
cm highway-*/ -DBUILD_TESTING=OFF -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
  -DCMAKE_INSTALL_LIBDIR=lib
echo "build-web-deps: libjxl" >&2
# Its decoder and threads libraries only, on Little CMS as Debian builds it; told it is no
# emscripten build, which would want the bundled libpng of its web tools.
jxl_src=$(echo jpeg-xl-*/)
if [ ! -f "$jxl_src/build-web/installed" ]; then
  emcmake cmake -S "$jxl_src" -B "$jxl_src/build-web" "${cmake_common[@]}" -DBUILD_TESTING=OFF -DJPEGXL_EMSCRIPTEN=OFF \
    -DJPEGXL_ENABLE_TOOLS=OFF -DJPEGXL_ENABLE_DEVTOOLS=OFF -DJPEGXL_ENABLE_BENCHMARK=OFF -DJPEGXL_ENABLE_EXAMPLES=OFF \
    -DJPEGXL_ENABLE_JNI=OFF -DJPEGXL_ENABLE_SJPEG=OFF -DJPEGXL_ENABLE_OPENEXR=OFF -DJPEGXL_ENABLE_SKCMS=OFF \
    -DJPEGXL_BUNDLE_SKCMS=OFF -DJPEGXL_ENABLE_DOXYGEN=OFF -DJPEGXL_ENABLE_MANPAGES=OFF -DJPEGXL_ENABLE_TCMALLOC=OFF \
    -DJPEGXL_ENABLE_PLUGINS=OFF -DJPEGXL_FORCE_SYSTEM_BROTLI=ON -DJPEGXL_FORCE_SYSTEM_HWY=ON \
    -DJPEGXL_FORCE_SYSTEM_LCMS2=ON >"${jxl_src%/}.configure.log" 2>&1 || { tail -40 "${jxl_src%/}.configure.log" >&2; exit 1; }
  cmake --build "$jxl_src/build-web" -j "$jobs" --target jxl_dec-static jxl_threads-static >"${jxl_src%/}.build.log" 2>&1 ||
    { tail -40 "${jxl_src%/}.build.log" >&2; exit 1; }
  cp "$jxl_src/build-web/lib/libjxl_dec.a" "$jxl_src/build-web/lib/libjxl_threads.a" "$prefix/lib/"
  mkdir -p "$prefix/include/jxl"
  cp "$jxl_src"/lib/include/jxl/*.h "$jxl_src"/build-web/lib/include/jxl/*.h "$prefix/include/jxl/"
  touch "$jxl_src/build-web/installed"
fi
for d in */; do
  d=${d%/}
  [ -f "$d/debian/copyright" ] && cp "$d/debian/copyright" "$prefix/share/licenses/${d%%-[0-9]*}.copyright"
done
[ -f "$jxr_src/debian/copyright" ] || cp "$jxr_src/LICENSE" "$prefix/share/licenses/jxrlib.copyright"

cd "$cache" && rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
