#!/usr/bin/env bash
# Builds and runs the main job: what the programs can do so far.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VORN_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
mkdir -p "$BUILD/main-job"
if [ -x "$BUILD/vornstudio" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    exec "$BUILD/vornstudio" "$@"
  fi
  printf 'wait 2000\nshot %s/main-job/vornstudio.png\nquit\n' "$BUILD" > "$BUILD/main-job/script.txt"
  VORN_BACKEND=offscreen VORN_SCRIPT="$BUILD/main-job/script.txt" "$BUILD/vornstudio" "$@"
  echo "vornstudio ran on the offscreen back end; its screen is in $BUILD/main-job/vornstudio.png"
else
  echo "built the platform layer; run 'bash scripts/test.sh' for the test suite"
fi
