#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game program on the sample content.
#
# The build places the program beside its sample content in build/content/ (tools/samplecontent):
# the program reads its configuration ("thumbs.dat") from its own folder, so it finds it whatever
# the caller's current folder is. It runs in a window where a display exists, else headless, until
# the window is closed or it is interrupted (Ctrl+C, SIGTERM); arguments are passed on to it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" build
exec "$top/build/content/vantor3" "$@"
