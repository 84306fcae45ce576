#!/usr/bin/env bash
# Builds the fuzz targets with clang 16 (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each one for a bounded time; a crash, a sanitizer report or a leak fails the script.
#   scripts/fuzz.sh [target ...]           every target, or only the ones named
# Environment:
#   VANTOR_FUZZ_SECONDS  time per target in seconds (default 60)
#   VANTOR_FUZZ_BUILD    build folder (default build-fuzz)
#   VANTOR_FUZZ_JOBS     targets run at once (default half the processors)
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

jobs=${VANTOR_FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

# One target: seeds, then a bounded run; its verdict goes to <build>/fuzz-<name>.status.
run_target() {
  local name=$1 program=$2 seeds=$3 corpus=$4
  local work="$dir/fuzz-corpus/$name" seeddir="$dir/fuzz-seeds/$name" artifacts="$dir/fuzz-artifacts/$name"
  mkdir -p "$work" "$seeddir" "$artifacts"
  local inputs=("$work" "$seeddir")
  if [ "$seeds" != "-" ]; then
    "$seeds" "$seeddir" > "$dir/fuzz-$name.seeds.log" 2>&1
  fi
  if [ "$corpus" != "-" ] && [ -d "$corpus" ]; then
    inputs+=("$corpus")
  fi
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "${inputs[@]}" > "$dir/fuzz-$name.log" 2>&1; then
    echo passed > "$dir/fuzz-$name.status"
  else
    echo failed > "$dir/fuzz-$name.status"
  fi
}

# The targets run side by side, $jobs at a time (each is one process on one core).
names=()
while IFS=$'\t' read -r name program seeds corpus; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ]; then
    wanted=0
    for w in "$@"; do [ "$w" = "$name" ] && wanted=1; done
    [ $wanted -eq 1 ] || continue
  fi
  rm -f "$dir/fuzz-$name.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $name for ${seconds}s"
  run_target "$name" "$program" "$seeds" "$corpus" &
  names+=("$name")
done < "$manifest"
wait

failed=()
for name in "${names[@]}"; do
  if [ "$(cat "$dir/fuzz-$name.status" 2>/dev/null)" = passed ]; then
    echo "fuzz: $name: $(grep -E '^Done [0-9]+ runs' "$dir/fuzz-$name.log" | tail -n 1)"
  else
    echo "fuzz: $name FAILED; log follows (input kept in $dir/fuzz-artifacts/$name)" >&2
    tail -n 80 "$dir/fuzz-$name.log" >&2
    failed+=("$name")
  fi
done

echo "fuzz: $(( ${#names[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed targets: ${failed[*]}" >&2
  exit 1
fi
