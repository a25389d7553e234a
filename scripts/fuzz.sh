#!/bin/sh
# Builds the libFuzzer targets in a clang tree and runs each for a bounded
# time on top of its seed corpus (fuzz/corpus/<target>/). Fails on any finding;
# the input that caused it is left in $FUZZ_BUILD_DIR/fuzz-artifacts/, and
# `$FUZZ_BUILD_DIR/fuzz/<target> <input>` runs it again.
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_BUILD_DIR the clang tree (default build-fuzz)
#   FUZZ_TARGETS   targets to run (default: all four)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh clang libclang-rt-14-dev

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=${FUZZ_TARGETS:-"creation_fuzzer frames_fuzzer fit_fuzzer y4m_fuzzer"}

# Everything the fuzzers drive carries coverage and the sanitizers.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DLISSELMARK_SANITIZE=address,undefined \
      -DLISSELMARK_BUILD_FUZZERS=ON -DLISSELMARK_BUILD_TESTS=OFF -DLISSELMARK_BUILD_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=""
summary=""
for target in $targets; do
    # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
    work="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts"
    mkdir -p "$work" "$artifacts"
    log="$build/fuzz-$target.log"
    # The host keeps the husks of freed references for a while, so almost
    # every input of the plugin's fuzzers ends with more allocations than
    # frees, and a leak scan after each would cost two thirds of the run.
    # They check the host's counts after each input instead; leaks are still
    # found when the run ends (rerun the corpus with -detect_leaks=1 to find
    # the input).
    case $target in
        creation_fuzzer|frames_fuzzer) leaks=0 ;;
        *) leaks=1 ;;
    esac
    echo "== $target: $seconds s"
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
           -detect_leaks=$leaks -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
           "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed="$failed $target"
        tail -n 60 "$log"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    summary="$summary$target: $status, ${runs:-?} runs, ${rate:-?} exec/s
"
done
printf '%s' "$summary"
if [ -n "$failed" ]; then
    echo "Fuzzing found faults in:$failed (inputs in $build/fuzz-artifacts/)" >&2
    exit 1
fi
