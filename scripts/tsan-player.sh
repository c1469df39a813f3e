#!/usr/bin/env bash
# The player's tests under ThreadSanitizer: the loader thread and the main thread share the page cache.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VORN_TSAN_BUILD_DIR:-build-tsan-player}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=thread >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target test_player vornplayer vorn_plugins
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$BUILD/tests/test_player" "$@"
