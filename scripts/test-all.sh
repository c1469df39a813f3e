#!/usr/bin/env bash
# The whole test suite: the normal build, the sanitizer build, the thread-sanitizer runs of the two
# playback engines, and the fuzz targets (60 s each). Set VORN_FUZZ_SECONDS to change the fuzz time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/test.sh
bash scripts/test-asan.sh
for t in scripts/tsan.sh scripts/tsan-player.sh; do
  if [ -f "$t" ]; then bash "$t"; fi
done
bash scripts/fuzz.sh "${VORN_FUZZ_SECONDS:-60}"
