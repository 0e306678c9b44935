#!/usr/bin/env bash
# The time `zorvan solve --all` takes on two cores (taskset -c 0,1) and on every core, with the
# machine's load before and after each run: other work on the machine slows both.
# usage: bench/solve_all.sh [build dir] [folder to keep the two reports in]
set -euo pipefail
cd "$(dirname "$0")/.."
zorvan="$(realpath "${1:-build}")/zorvan"
if [ -n "${2:-}" ]; then
    out=$2
    mkdir -p "$out"
else
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi
run() {
    local name=$1
    shift
    echo "== $name"
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    local start end
    start=$(date +%s.%N)
    "$@" "$zorvan" solve --all >"$out/$name.txt" 2>"$out/$name.progress" || true
    end=$(date +%s.%N)
    echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "wall: $(awk "BEGIN { printf \"%.1f\", $end - $start }") s for $(grep -c '^== ' "$out/$name.txt") levels"
    grep -E '^ramp:' "$out/$name.txt" || true
    grep -E '^\[[A-Za-z]+\] [0-9]+ trials in' "$out/$name.progress" || true
}
run two-cores taskset -c 0,1
run all-cores env
if cmp -s "$out/two-cores.txt" "$out/all-cores.txt"; then echo "the two reports are the same"; else echo "the two reports differ"; fi
