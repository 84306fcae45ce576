#!/usr/bin/env bash
# Builds the fuzz targets with clang 16 (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each one for a bounded time; a crash, a sanitizer report or a leak fails the script.
#   scripts/fuzz.sh [target ...]           every target, or only the ones named
# Environment:
#   VANTOR_FUZZ_SECONDS  time per target in seconds (default 60)
#   VANTOR_FUZZ_BUILD    build folder (default build-fuzz)
# Each target's corpus grows in <build>/fuzz-corpus/<target>, seeded by its seed program and its
# committed corpus folder; a failing input is kept as <build>/fuzz-artifacts/<target>/crash-*
# (reproduce with: <build>/<path to target> <that file>).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${VANTOR_FUZZ_BUILD:-build-fuzz}
case "$dir" in /*) ;; *) dir="$top/$dir" ;; esac
seconds=${VANTOR_FUZZ_SECONDS:-60}

"$top/scripts/install-deps.sh"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DVANTOR_FUZZ=ON -DVANTOR_BUILD_TESTS=OFF -DVANTOR_BUILD_BENCHMARKS=OFF
fi
cmake --build "$dir" --target fuzz_targets -j "$(nproc)"

manifest="$dir/fuzz-targets.txt"
[ -f "$manifest" ] || { echo "fuzz: no fuzz targets" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
ran=0
while IFS=$'\t' read -r name program seeds corpus; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ]; then
    wanted=0
    for w in "$@"; do [ "$w" = "$name" ] && wanted=1; done
    [ $wanted -eq 1 ] || continue
  fi
  work="$dir/fuzz-corpus/$name"
  seeddir="$dir/fuzz-seeds/$name"
  artifacts="$dir/fuzz-artifacts/$name"
  mkdir -p "$work" "$seeddir" "$artifacts"
  inputs=("$work" "$seeddir")
  if [ "$seeds" != "-" ]; then
    "$seeds" "$seeddir"
  fi
  if [ "$corpus" != "-" ] && [ -d "$corpus" ]; then
    inputs+=("$corpus")
  fi
  echo "fuzz: $name for ${seconds}s"
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "${inputs[@]}" > "$dir/fuzz-$name.log" 2>&1; then
    tail -n 12 "$dir/fuzz-$name.log"
  else
    echo "fuzz: $name FAILED; log follows (input kept in $artifacts)" >&2
    tail -n 80 "$dir/fuzz-$name.log" >&2
    failed+=("$name")
  fi
  ran=$((ran + 1))
done < "$manifest"

echo "fuzz: $((ran - ${#failed[@]})) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed targets: ${failed[*]}" >&2
  exit 1
fi
