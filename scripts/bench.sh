#!/usr/bin/env bash
# Runs the generation benchmarks on all cores and pinned to two (taskset -c 0,1), each repeated,
# and prints median and range per benchmark (wall time, and the calling thread's CPU time, whose
# difference is mostly waiting for the disk), then the peak memory of a generation.
#
#   ./scripts/bench.sh                      build (release with debug info) and run
#   LEDGERINE_BENCH_REPETITIONS=9 ./scripts/bench.sh
#   LEDGERINE_BENCH_CORES=2,3 ./scripts/bench.sh   pin the two-core run elsewhere
set -euo pipefail
cd "$(dirname "$0")/.."
build="${LEDGERINE_BUILD_DIR:-build}"
repetitions="${LEDGERINE_BENCH_REPETITIONS:-5}"
cores="${LEDGERINE_BENCH_CORES:-0,1}"
./scripts/build.sh >/dev/null

# program:filter, in the order of a generation's steps
runs=(
    "bench_render_page:BM_draw_page$|BM_first_page_new_logo_bytes|BM_encode_png|BM_write_png|BM_write_pdf"
    "bench_generate:BM_step_counter|BM_step_history_append|BM_step_message|BM_generate_receipt"
    "bench_first_generation:BM_first_generation_new_logo"
    "bench_storage:BM_build_history_text|BM_find_issued_number|BM_filter_customers_keystroke"
)

summarise() {
    # name, median, min, max of the wall times (ms) of each benchmark's repetitions
    python3 -c '
import json, statistics, sys
report = json.load(sys.stdin)
runs = {}
for b in report["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    runs.setdefault(b["run_name"].split("/")[0], []).append(
        (b["real_time"] * scale, b["cpu_time"] * scale))
for name, times in runs.items():
    wall = [t[0] for t in times]
    cpu = [t[1] for t in times]
    print(f"  {name:30} wall median {statistics.median(wall):8.3f} ms, range {min(wall):8.3f}-{max(wall):8.3f}"
          f"   cpu median {statistics.median(cpu):8.3f} ms, range {min(cpu):8.3f}-{max(cpu):8.3f}")
'
}

for where in all "taskset -c $cores"; do
    echo "== $([ "$where" = all ] && echo "all cores" || echo "$where") (load: $(cut -d" " -f1-3 /proc/loadavg))"
    prefix=()
    [ "$where" = all ] || read -r -a prefix <<<"$where"
    for run in "${runs[@]}"; do
        program="${run%%:*}"
        filter="${run#*:}"
        "${prefix[@]}" "$build/bench/$program" --benchmark_filter="$filter" \
            --benchmark_repetitions="$repetitions" --benchmark_format=json 2>/dev/null \
            | sed -n '/^{/,/^}/p' | summarise
    done
    # The peak memory of a process that only generates (window, page, files, 10,000 records).
    "${prefix[@]}" "$build/bench/bench_generate" --benchmark_filter=BM_generate_receipt \
        2>/dev/null | grep '^peak RSS' | sed 's/^/  generation /'
done
