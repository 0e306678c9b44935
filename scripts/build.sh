#!/usr/bin/env bash
# Configures and builds. Builds have the window, renderer and sound unless told otherwise.
#   scripts/build.sh              build/ with the system compiler (the executable lands at build/zorvan)
#   scripts/build.sh --headless   build/ without the window, renderer and sound: no SDL or GL
#   scripts/build.sh --sanitize   build-sanitize/ with clang, address and undefined-behaviour checks on
#   scripts/build.sh --fuzz       build-fuzz/ with clang, only the libFuzzer targets (clang 14 cannot
#                                 instrument some of the tests' coroutines for coverage)
set -euo pipefail
cd "$(dirname "$0")/.."
render=ON
dir=build
extra=()
targets=()
case "${1:-}" in
  "") ;;
  --headless) render=OFF ;;
  --sanitize) dir=build-sanitize; extra=(-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 -DZORVAN_SANITIZE=ON -DZORVAN_BENCH=OFF) ;;
  --fuzz) dir=build-fuzz; render=OFF; extra=(-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 -DZORVAN_FUZZ=ON -DZORVAN_BENCH=OFF)
    targets=(--target fuzz_read_content fuzz_run_scene) ;;
  *) echo "usage: scripts/build.sh [--headless | --sanitize | --fuzz]" >&2; exit 2 ;;
esac
"$PWD/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVAN_RENDER="$render" "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
