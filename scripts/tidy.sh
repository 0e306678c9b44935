#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the engine, the game and the executable, using
# build/compile_commands.json. Skipped, with a line saying so, when clang-tidy is not installed.
# A clean run is remembered in build/tidy.stamp, so it runs again only when those sources change.
set -euo pipefail
cd "$(dirname "$0")/.."
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if ! command -v clang-tidy >/dev/null 2>&1 || [ -z "$runner" ]; then
  echo "tidy: clang-tidy is not installed; skipped"
  exit 0
fi
[ -f build/compile_commands.json ] || { echo "tidy: build first (no build/compile_commands.json)" >&2; exit 2; }
stamp=build/tidy.stamp
state=$( { cat .clang-tidy; clang-tidy --version; git ls-files -s -- engine Scripts app; git diff HEAD -- engine Scripts app;
           git ls-files --others --exclude-standard -- engine Scripts app | xargs -r cat; } 2>/dev/null | sha1sum | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$state" ]; then
  echo "tidy: no source changed since the last clean run"
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 2)
log=build/tidy.log
if ! "$runner" -p build -j "$jobs" -quiet "$PWD/(engine|Scripts|app)/.*\.cpp\$" > "$log" 2>&1; then
  grep -E "(warning|error):" "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u >&2 || true
  echo "tidy: clang-tidy found faults (full output in $log)" >&2
  exit 1
fi
echo "$state" > "$stamp"
echo "tidy: clean"
