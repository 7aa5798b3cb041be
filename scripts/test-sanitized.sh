#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# the whole suite there; the first report of either ends the program and fails its test.
# Needs what scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ZELVIK_ASAN_BUILD:-build-asan}
# The test programs already run while they are built (their cases are listed then).
export LSAN_OPTIONS="suppressions=$PWD/tests/freeimage-leaks.supp"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVIK_SANITIZE=address,undefined
cmake --build "$build"

# A failed allocation gives a null pointer (or std::bad_alloc), as outside the sanitizer, for
# the code under test to handle.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:allocator_may_return_null=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
