#!/usr/bin/env bash
# usage: scripts/fuzz.sh MINUTES [JOBS]
# Builds the libFuzzer targets (build-fuzz/, clang) and runs each for MINUTES, JOBS targets at a
# time (default 2). Inputs found start from the committed corpus and grow in build-fuzz/corpus/;
# crashes land in build-fuzz/crashes/<target>/. Exits non-zero when a target found a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: scripts/fuzz.sh MINUTES [JOBS]}
jobs=${2:-2}
./scripts/build.sh --fuzz
seconds=$((minutes * 60))
targets=(read_content run_scene)
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

run_one() {
  local t=$1
  local work=build-fuzz/corpus/$t crashes=build-fuzz/crashes/$t
  mkdir -p "$work" "$crashes"
  # New inputs go to the work folder; the committed corpus is only read.
  ./build-fuzz/tests/fuzz/fuzz_"$t" "$work" "tests/fuzz/corpus/$t" -dict=tests/fuzz/content.dict \
    -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$crashes/" > "build-fuzz/$t.log" 2>&1
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; fi
  t=${names[$i]}
  runs=$(grep -E "stat::number_of_executed_units" "build-fuzz/$t.log" | awk '{print $2}' | tail -1)
  found=$(ls "build-fuzz/crashes/$t" | wc -l)
  echo "fuzz: $t: ${runs:-?} inputs in ${minutes} min, ${found} crash file(s); log build-fuzz/$t.log"
done
exit $status
