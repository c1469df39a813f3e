#!/usr/bin/env bash
# Builds the engine tests with ThreadSanitizer and runs the playback tests under it: the main thread and
# the render thread must hand their turn over with no data race. Repeated, since races are timing-bound.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VORN_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=thread >/dev/null
cmake --build "$BUILD" --target test_engine vorn_plugins vorn_resources -j"$(nproc)"
export VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$BUILD/tests/test_engine" --gtest_filter='Playback*:ShowList*' --gtest_repeat="${VORN_TSAN_REPEAT:-3}"
