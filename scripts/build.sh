#!/usr/bin/env bash
# Configures and builds into build/ (the executable lands at build/zorvan).
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
render=OFF
if ls engine/render/*.cpp >/dev/null 2>&1; then render=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVAN_RENDER="$render" >/dev/null
cmake --build build -j "$jobs"
