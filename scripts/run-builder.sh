#!/usr/bin/env bash
# Starts the album builder from the build folder, where viewer.bin is, with a folder of sample
# pictures to drop on it. Without a display the command line builds the sample album instead.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
cd "$build"
mkdir -p sample-pictures
./make-sample-pictures sample-pictures

if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ -x ./zelvik-album-builder ]; then
  echo "Sample pictures to drop on the window: $build/sample-pictures"
  exec ./zelvik-album-builder
fi

if [ ! -x ./zelvik-album-builder ]; then
  echo "The window was not built; building the sample album with the command line instead."
else
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set); building the sample album with the command line instead."
fi
./zelvik-album build -o SampleAlbum.gba sample-pictures
./zelvik-album info SampleAlbum.gba
