#!/usr/bin/env bash
# zelvik-album build against FreeImage's own one-thread pipeline, as whole processes (the
# picture readers counted), side by side: CPU and wall time and their ratios pair by pair, for
# 15 photos of 1-5 MP, for those and two of 15-18 MP, and for the two big ones alone, on one
# core (taskset -c 0) and on every core; then the peak memory of two cap-sized DDS bombs built
# with two jobs. Prints figures, judges nothing.
#
#   bench/versus-freeimage.sh [BUILD_FOLDER] [RUNS]      (default: build, 5 runs a case)
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bench="$build/zelvik-bench"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$bench" --corpus "$corpus"
for set in "photos" "photos big" "big"; do
  inputs=()
  for folder in $set; do inputs+=("$corpus/$folder"); done
  echo "== $set, one core =="
  taskset -c 0 "$bench" --versus --runs "$runs" "${inputs[@]}"
  echo "== $set, every core =="
  "$bench" --versus --runs "$runs" "${inputs[@]}"
done
echo "== two DDS files claiming 23000 x 23000, --allow-large --jobs 2 =="
"$bench" --bombs
