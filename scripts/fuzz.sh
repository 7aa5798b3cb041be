#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz) and runs each for the given time.
#   scripts/fuzz.sh SECONDS [CORPUS_DIR] [TARGET...]
# TARGET is album-reader, album-copy, picture-probe, picture-decode, desktop-link,
# command-line or date-taken (default: all, one after the other). Each keeps its corpus in
# CORPUS_DIR/TARGET
# (default fuzz-corpus), seeded on first use; a crashing input lands in CORPUS_DIR/findings.
# Exit status 1 when any target found something. ZELVIK_FUZZ_FLAGS adds libFuzzer options (for
# example "-fork=1 -ignore_timeouts=1 -ignore_ooms=1" to go on past slow or greedy inputs);
# the slow and greedy inputs fork mode saved are still named.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [CORPUS_DIR] [TARGET...]" >&2
  exit 2
fi
seconds=$1
corpus=$(realpath -m "${2:-fuzz-corpus}")
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(album-reader album-copy picture-probe picture-decode desktop-link command-line date-taken)

build=${ZELVIK_FUZZ_BUILD:-build-fuzz}
# Leaks inside FreeImage itself; the seeds are made while the targets are built.
export LSAN_OPTIONS="suppressions=$(realpath tests/freeimage-leaks.supp)"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZELVIK_FUZZ=ON -DZELVIK_BUILD_TESTS=OFF -DZELVIK_BUILD_VIEWER=OFF
fi
cmake --build "$build" --target fuzzers zelvik-decode
# The fuzz targets live below the programs' folder: name the picture reader for them.
export ZELVIK_DECODER="$(realpath "$build")/zelvik-decode"

mkdir -p "$corpus/findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for target in "${targets[@]}"; do
  # Absolute: in fork mode the fuzzer starts itself again from the folder a target may have
  # moved into.
  program="$(realpath "$build")/tests/fuzz/fuzz-$target"
  if [ ! -x "$program" ]; then
    echo "no fuzz target $target" >&2
    exit 2
  fi
  if [ -z "$(ls -A "$corpus/$target" 2>/dev/null)" ]; then
    "$build/tests/fuzz/fuzz-seeds" "$work/seeds"
    mkdir -p "$corpus/$target"
    cp "$work/seeds/$target"/* "$corpus/$target/"
  fi
  log="$corpus/findings/$target.log"
  # Our output and the programs' own (usage texts, warnings) would drown the fuzzer's. An
  # allocation that cannot be had gives a null pointer, as the C library's would, for the code
  # to handle; one above the memory limit that succeeds is still a finding.
  status=0
  started="$work/started-$target"
  touch "$started"
  # The picture reader runs sanitized too, where its address-space limit cannot apply: its
  # allocator refuses what no picture of the sizes allowed needs.
  TMPDIR="$work" ASAN_OPTIONS="allocator_may_return_null=1:max_allocation_size_mb=2048:${ASAN_OPTIONS:-}" "$program" "$corpus/$target" -max_total_time="$seconds" -max_len=262144 \
    -timeout=30 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$corpus/findings/$target-" ${ZELVIK_FUZZ_FLAGS:-} >"$log" 2>&1 || status=$?
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 || true)
  # Fork mode counts in its progress lines instead.
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*: cov.*job' "$log" | tail -1 || true)
  # Fork mode goes on past inputs that ran out of time or memory, but saves them.
  saved=$(find "$corpus/findings" -maxdepth 1 -newer "$started" \( -name "$target-oom-*" -o -name "$target-timeout-*" \) | sort)
  if [ $status -eq 0 ] && [ -n "$saved" ]; then
    echo "$target: ${runs:-finished}, no crash; $(grep -c oom- <<<"$saved" || true) out-of-memory and $(grep -c timeout- <<<"$saved" || true) timeout inputs saved:"
    sed 's/^/  /' <<<"$saved"
  elif [ $status -eq 0 ]; then
    echo "$target: ${runs:-finished}, no finding"
  else
    failed=1
    echo "$target: FOUND something (exit $status), see $log and $corpus/findings/$target-*"
  fi
done
exit $failed
