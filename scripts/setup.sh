#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, then either starts the album builder (run),
# runs every test (test), or builds the web edition and serves it on 127.0.0.1 (web).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ python3
  libfreeimage-dev nlohmann-json3-dev qt6-base-dev qt6-svg-dev libgtest-dev zlib1g-dev
  pkg-config libheif-dev libjxl-dev liblcms2-dev  # HEIC/AVIF (decoders built in), JPEG XL, ICC profiles
  libseccomp-dev                             # the picture reader's system call filter
  gcc-arm-none-eabi libnewlib-arm-none-eabi libmgba-dev
  help2man                                   # the manual pages, from --help
  desktop-file-utils appstream x11-utils     # the install test: validators, window titles
  dpkg-dev lintian man-db git                # cpack -G DEB (its Depends), checking the packages and their manual pages
  bash-completion zsh fish                   # the completion test asks each shell
  xvfb xauth fonts-dejavu-core
  lomiri-wallpapers-16.04 lomiri-wallpapers-20.04  # real photographs for the reference test
)
# The web edition: emscripten builds the engine and its libraries (from Debian's source
# packages, dpkg-source unpacks them; meson builds dav1d); Chromium and node run its tests.
if [ "${1:-run}" = test ] || [ "${1:-run}" = web ]; then
  packages+=(emscripten dpkg-dev meson chromium)
  packages+=(libjxr-tools)  # jxrlib's encoder and decoder: the web engine's test's JPEG XR
  command -v node >/dev/null 2>&1 || packages+=(nodejs npm)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# The web edition, whose tests compare its albums with the native ones (and its node packages).
if [ "${1:-run}" = test ] || [ "${1:-run}" = web ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  bash scripts/build-web.sh build
  cmake -S . -B build  # its tests are added once the site exists
fi

case "${1:-run}" in
  run)
    exec scripts/run-builder.sh build
    ;;
  test)
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  web)
    exec python3 scripts/serve-web.py build-web/site --port "${ZELVIK_WEB_PORT:-8000}"
    ;;
  *)
    echo "usage: $0 run|test|web" >&2
    exit 2
    ;;
esac
