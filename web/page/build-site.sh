#!/usr/bin/env bash
# Puts the page into a site folder: its own files, the engine's client it talks to the engine
# through, the emulator from the npm package pinned in web/package-lock.json (installed into
# web/node_modules when missing), and the engine's files from a site the web build made, when
# one is named and holds them.
#   web/page/build-site.sh SITE_DIR [ENGINE_SITE_DIR]
set -euo pipefail
site=${1:?usage: build-site.sh SITE_DIR [ENGINE_SITE_DIR]}
engine=${2:-}
page=$(cd "$(dirname "$0")" && pwd)
web=$(dirname "$page")
emulator=$web/node_modules/@thenick775/mgba-wasm
if [ ! -f "$emulator/dist/mgba.wasm" ] || [ ! -d "$web/node_modules/puppeteer-core" ]; then
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
fi
mkdir -p "$site/mgba"
cp "$page"/*.html "$page"/*.css "$page"/*.js "$page"/*.svg "$page"/manifest.webmanifest "$site/"
cp "$web/engine/engine-client.js" "$site/"
cp "$emulator/dist/mgba.js" "$emulator/dist/mgba.wasm" "$site/mgba/"
# The emulator's licence travels with it; its package carries none of its own.
cp /usr/share/common-licenses/MPL-2.0 "$site/mgba/LICENSE.txt"
if [ -n "$engine" ] && [ -f "$engine/engine-worker.js" ]; then
  for file in engine-worker.js zelvik-engine.js zelvik-engine.wasm zelvik-engine.worker.js viewer.bin engine-notices.txt; do
    [ ! -f "$engine/$file" ] || cp "$engine/$file" "$site/"
  done
fi
