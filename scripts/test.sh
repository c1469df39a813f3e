#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit tests, program runs, screenshot tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VORN_BUILD_DIR:-build}
# Every #include against the allowed graph (docs/layers.txt) first: a wrong edge fails before the build.
python3 scripts/check_layers.py includes
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 300
