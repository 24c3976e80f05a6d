#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for a bounded time on its seed corpus.
#
#   bash scripts/fuzz.sh                      # every target, 20 s each
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh     # longer runs
#   bash scripts/fuzz.sh fuzz_read_owner      # some targets only
#
# What a run finds new is kept in build-fuzz/corpus/<target> and used again by the next run;
# a failing input is saved as build-fuzz/artifacts/<target>-crash-... and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh
seconds=${FUZZ_SECONDS:-20}
build=$root/build-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${REGISTRY_JOBS:-$(nproc)}"

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    targets=()
    for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mkdir -p "$build/artifacts" "$build/logs"
# The targets' working directories, on a memory file system where there is one (saves sync),
# removed afterwards even when a target stopped on a failure.
TMPDIR=$(mktemp -d /dev/shm/registry-fuzz.XXXXXX 2>/dev/null || mktemp -d)
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
failed=()
printf '%-22s %12s %8s %s\n' target executions corpus result
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    log=$build/logs/$target.log
    mkdir -p "$corpus"
    status=0
    # The targets change into a directory of their own, so every path given is absolute.
    "$build/fuzz/$target" "$corpus" "$root/fuzz/corpus/$target" \
        -dict="$root/fuzz/registry.dict" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    units=$(find "$corpus" -type f | wc -l)
    if [[ $status -eq 0 ]]; then
        result=ok
    else
        result="FAILED (exit $status, see $log)"
        failed+=("$target")
    fi
    printf '%-22s %12s %8s %s\n' "$target" "${executions:-?}" "$units" "$result"
done

if [[ ${#failed[@]} -gt 0 ]]; then
    for target in "${failed[@]}"; do
        echo "---- $target"
        grep -E -A30 'ERROR|FUZZ_CHECK|abort|SUMMARY|\.h:[0-9]+:|\.cpp:[0-9]+:' \
            "$build/logs/$target.log" | head -60 || true
    done
    exit 1
fi
