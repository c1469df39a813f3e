#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the test suite.
# VORN_ASAN_CC=clang builds with clang instead of the default compiler (in build-asan-clang), so the
# programs and plug-ins also run under clang's sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${VORN_ASAN_CC:-}" = clang ]; then
  export CC=clang CXX=clang++
  BUILD=${VORN_ASAN_BUILD_DIR:-build-asan-clang}
else
  BUILD=${VORN_ASAN_BUILD_DIR:-build-asan}
fi
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The build runs its own tools (artwork, seeds), so the suppressions apply to the build too.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=address,undefined >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
# No display here: the window tests run in the normal build, and the system's GL drivers would only add
# their own leaks.
env -u DISPLAY ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 600
