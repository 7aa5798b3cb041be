#!/usr/bin/env bash
# Starts the album builder from the build folder, where viewer.bin is.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
cd "$build"
mkdir -p sample-pictures
./make-sample-pictures sample-pictures
./zelvik-album build -o SampleAlbum.gba sample-pictures
./zelvik-album info SampleAlbum.gba
