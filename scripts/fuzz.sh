#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each fuzz_* target for SECONDS
# (default 60) under AddressSanitizer and UndefinedBehaviorSanitizer. Any finding fails the run.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON -DVORN_SANITIZE=address,undefined >/dev/null
targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): CXX_EXECUTABLE_LINKER.*/\1/p' | grep -v '_seeds$' | sort -u)
if [ -z "$targets" ]; then
  echo "fuzz: no fuzz targets" >&2
  exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
status=0
for t in $targets; do
  ninja -C "$build" "$t" $(ninja -C "$build" -t targets all | grep -q "^${t}_seeds:" && echo "${t}_seeds")
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  # A target with a seed writer fills its corpus with files the program itself wrote.
  if [ -x "$build/${t}_seeds" ]; then "$build/${t}_seeds" "$corpus"; fi
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$findings/" "$corpus"; then
    echo "fuzz: $t found a problem; see $findings" >&2
    status=1
  fi
done
exit $status
