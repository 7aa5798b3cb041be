#!/usr/bin/env bash
# Builds the web edition into build-web/site: the libraries (scripts/build-web-deps.sh, cached
# outside the clone), the engine with emscripten, the viewer from the native build (build/),
# and, where the page is in the tree, the page (web/page/build-site.sh).
#   scripts/build-web.sh [NATIVE_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022  # emscripten's tools would otherwise leave files nobody may read
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
native=${1:-build}
[ -f "$native/viewer.bin" ] || { echo "build-web: no viewer.bin in $native (build the native programs first)" >&2; exit 1; }
deps=$(bash scripts/build-web-deps.sh | tail -1)
emcmake cmake -S . -B build-web -G Ninja -DZELVIK_WEB=ON -DCMAKE_BUILD_TYPE=Release -DZELVIK_WEB_DEPS="$deps" \
  -DZELVIK_WEB_VIEWER="$PWD/$native/viewer.bin" >/dev/null
cmake --build build-web -j "${ZELVIK_JOBS:-$(nproc)}"
if [ -f web/page/build-site.sh ]; then
  bash web/page/build-site.sh build-web/site
fi
echo "build-web: the site is in build-web/site"
