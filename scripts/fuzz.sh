#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz and runs every target at the same time, one process each, for
# LEDGERINE_FUZZ_SECONDS seconds (default 60), then prints the executions per target.
# A target that crashes, leaks or breaks one of its checks fails the run; its input is kept in
# build-fuzz/fuzz-artifacts/<target>/ and can be replayed with
#   build-fuzz/fuzz/fuzz_<target> build-fuzz/fuzz-artifacts/<target>/crash-...
#
#   LEDGERINE_FUZZ_SECONDS=3600 ./scripts/fuzz.sh             a longer run
#   LEDGERINE_FUZZ_TARGETS="history customers" ./scripts/fuzz.sh  only some targets
#   LEDGERINE_FUZZ_JOBS=4 ./scripts/fuzz.sh                   at most 4 targets at once
# What each target found worth keeping grows its working corpus in build-fuzz/fuzz-corpus/,
# so a later run starts where the last one stopped; the seeds in fuzz/corpus/ stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${LEDGERINE_FUZZ_SECONDS:-60}"
build="${LEDGERINE_FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${LEDGERINE_FUZZ_JOBS:-$(nproc)}"

for tool in clang clang++; do
    if ! command -v "$tool" >/dev/null; then
        echo "fuzz.sh: $tool is missing; run LEDGERINE_DEV_TOOLS=1 ./scripts/setup.sh" >&2
        exit 1
    fi
done

echo "== building the fuzz targets in $build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEDGERINE_BUILD_FUZZ=ON -DLEDGERINE_BUILD_TESTS=OFF -DLEDGERINE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all

if [ -n "${LEDGERINE_FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$LEDGERINE_FUZZ_TARGETS"
else
    targets=()
    for source in fuzz/fuzz_*.cpp; do
        name="$(basename "$source" .cpp)"
        name="${name#fuzz_}"
        [ "$name" = support ] || targets+=("$name")
    done
fi

# Inputs no longer than a data file someone edits by hand, or a small logo picture; the
# whole-file limits (50 MB files, huge pictures) are covered by the tests.
max_len_of() {
    case "$1" in
        logo) echo 65536 ;;
        json_scan | history | customers | profile | settings) echo 16384 ;;
        *) echo 4096 ;;
    esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8

logs="$build/fuzz-logs"
mkdir -p "$logs"
echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, up to $jobs at once"
pids=()
names=()
for name in "${targets[@]}"; do
    binary="$build/fuzz/fuzz_$name"
    if [ ! -x "$binary" ]; then
        echo "fuzz.sh: no target fuzz_$name" >&2
        exit 1
    fi
    corpus="$build/fuzz-corpus/$name"
    artifacts="$build/fuzz-artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -max_len="$(max_len_of "$name")" -timeout=30
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/")
    case "$name" in
        json_scan | history | customers | profile | settings) options+=(-dict=fuzz/json.dict) ;;
    esac
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        sleep 1
    done
    "$binary" "${options[@]}" "$corpus" "${seeds[@]}" >"$logs/$name.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
done

failed=()
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        failed+=("${names[$i]}")
    fi
done

echo "== executions per target"
printf '%-16s %12s %10s %8s  %s\n' target executions "exec/s" corpus result
for name in "${names[@]}"; do
    log="$logs/$name.log"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    units="$(find "$build/fuzz-corpus/$name" -type f | wc -l)"
    result=ok
    for f in "${failed[@]}"; do
        [ "$f" = "$name" ] && result=FAILED
    done
    printf '%-16s %12s %10s %8s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "$units" "$result"
done

if [ ${#failed[@]} -gt 0 ]; then
    for name in "${failed[@]}"; do
        echo
        echo "== fuzz_$name failed; the end of $logs/$name.log:"
        tail -n 60 "$logs/$name.log"
        echo "kept inputs: $(ls "$build/fuzz-artifacts/$name" 2>/dev/null | tr '\n' ' ')"
        echo "replay: $root/$build/fuzz/fuzz_$name $root/$build/fuzz-artifacts/$name/<input>"
    done
    exit 1
fi
