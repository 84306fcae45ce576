#!/usr/bin/env bash
# Configures (once) and builds the tree with Ninja.
#   scripts/build.sh [build-dir] [extra CMake arguments...]
# The build folder defaults to ./build. Extra arguments are passed at configure time, e.g.
#   scripts/build.sh build-tsan -DVANTOR_SANITIZE=thread
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-build}; shift || true
case "$dir" in /*) ;; *) dir="$top/$dir" ;; esac
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$top" -B "$dir" -G Ninja "$@"
fi
cmake --build "$dir" -j "$(nproc)"
