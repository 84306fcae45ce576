#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game program on the sample content.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" build
exec "$top/build/application/vantor3" "$@"
