#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: the window when there is a display,
# otherwise a headless playthrough of the whole build list. Arguments go to the command.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec ./build/zorvan play "$@"
fi
exec ./build/zorvan run --playthrough --inputs solution "$@"
