#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: a window when there is a display,
# otherwise a headless playthrough of the whole build list.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
if [ -n "${DISPLAY:-}" ] && ./build/zorvan play --help >/dev/null 2>&1; then
  exec ./build/zorvan play "$@"
fi
if ./build/zorvan run --help 2>/dev/null | grep -q -- --playthrough && [ -f Assets/build.json ]; then
  exec ./build/zorvan run --playthrough --inputs solution --data "${ZORVAN_DATA_DIR:-$(mktemp -d)}" "$@"
fi
exec ./build/zorvan run --frames 600 "$@"
