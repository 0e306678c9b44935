#!/usr/bin/env bash
# Installs what is missing, builds, runs clang-tidy when it is installed, then every test.
# --sanitize: the same with the sanitizer build (clang, address and undefined behaviour), then a
# playthrough of every level with its solution and its losing input.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-}" in
  "")
    ./scripts/build.sh
    ./scripts/tidy.sh
    ctest --test-dir build --output-on-failure -j "$jobs" < /dev/null
    ;;
  --sanitize)
    ./scripts/build.sh --sanitize
    # Any report ends the process with an error, so the test or the playthrough fails.
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE render < /dev/null
    for inputs in solution losing; do
      ./build-sanitize/zorvan run --playthrough --inputs "$inputs" --quiet < /dev/null
    done
    # The window tests load the system's GL and audio drivers, whose own allocations the leak
    # check cannot tell from ours; memory errors and undefined behaviour are still checked.
    if [ -x build-sanitize/tests/render_tests ]; then
      ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L render < /dev/null
    fi
    ;;
  *) echo "usage: ./test.sh [--sanitize]" >&2; exit 2 ;;
esac
