#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest. With VANTOR_RUN_SANITIZERS=1
# (as CI sets it) it then runs the concurrency-heavy test programs under ThreadSanitizer
# (scripts/sanitize.sh); with VANTOR_RUN_FUZZ=1 it runs every fuzz target for a bounded time
# (scripts/fuzz.sh).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" build
ctest --test-dir "$top/build" -j "$(nproc)" --output-on-failure "$@"
if [ "${VANTOR_RUN_SANITIZERS:-0}" = 1 ]; then
  "$top/scripts/sanitize.sh"
fi
if [ "${VANTOR_RUN_FUZZ:-0}" = 1 ]; then
  "$top/scripts/fuzz.sh"
fi
