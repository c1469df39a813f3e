#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each fuzz_* target for SECONDS
# (default 60) under AddressSanitizer and UndefinedBehaviorSanitizer. The whole tree is compiled with the
# fuzzer's coverage instrumentation, so a target's coverage counts the libraries it reads with. Each
# target starts from its seeds in tests/fuzz/corpus/TARGET (and, when it has a seed writer, from files the
# program itself wrote); what it finds new is kept in build-fuzz/corpus/TARGET for the next run. At the
# end a table gives each target's coverage. Any finding fails the run.
#
# The fuzz build is the tree's clang build with both sanitizers, so it is built whole (programs and
# plug-ins) and, unless VORN_FUZZ_TESTS=0, the test suite runs in it first: the programs run under clang's
# UndefinedBehaviorSanitizer too.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

# The build runs its own tools (artwork, seeds) under the sanitizers.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON -DVORN_SANITIZE=address,undefined >/dev/null
all_targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): CXX_EXECUTABLE_LINKER.*/\1/p' | sort -u)
targets=$(echo "$all_targets" | grep -v '_seeds$' || true)
if [ -z "$targets" ]; then
  echo "fuzz: no fuzz targets" >&2
  exit 1
fi
ninja -C "$build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
if [ "${VORN_FUZZ_TESTS:-1}" != 0 ]; then
  SDL_AUDIODRIVER=dummy env -u DISPLAY ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
fi
status=0
summary=""
for t in $targets; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  log="$build/findings/$t.log"
  mkdir -p "$corpus" "$findings"
  # A target with a seed writer adds files the program itself wrote.
  if [ -x "$build/${t}_seeds" ]; then "$build/${t}_seeds" "$corpus"; fi
  seeds=()
  if [ -d "$root/tests/fuzz/corpus/$t" ]; then seeds=("$root/tests/fuzz/corpus/$t"); fi
  echo "fuzz: $t for ${seconds}s"
  result="ok"
  if ! "$build/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" 2>&1 | tee "$log" | grep -v '^#[0-9]*\s*\(NEW\|REDUCE\|pulse\)\|^vorn: '; then
    echo "fuzz: $t found a problem; see $findings and $log" >&2
    result="FOUND"
    status=1
  fi
  # libFuzzer's last status line: "#N DONE cov: C ft: F corp: U/S ...", or the last one printed.
  first=$(grep -m1 -o 'INITED cov: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  last=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -1)
  runs=$(grep -o 'Done [0-9]* runs' "$log" | awk '{print $2}' | tail -1)
  summary+=$(printf '%-20s %8s %8s %8s %8s %10s %s' "$t" "$first" \
    "$(echo "$last" | awk '{print $2}')" "$(echo "$last" | awk '{print $4}')" "$(echo "$last" | awk '{print $6}')" \
    "${runs:-?}" "$result")$'\n'
done
echo
echo "fuzz: coverage per target after ${seconds}s (edges once the corpus is loaded, edges at the end, features, corpus size)"
printf '%-20s %8s %8s %8s %8s %10s %s\n' target loaded edges features corpus runs result
printf '%s' "$summary"
exit $status
