#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: Debian's clang, ASan + UBSan) and runs each in turn for
# a number of executions, starting from its committed corpus (tests/fuzz/corpus/<name>, copied: the
# committed corpus is not changed). Prints executions, coverage and time per target.
# Usage: tools/fuzz.sh [executions per target, default 10000000] [target...]
#   targets: state midi render_input
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10000000}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(state midi render_input); fi

tools/install-deps.sh
cmake --preset fuzz >/dev/null
build=build/fuzz
for name in "${targets[@]}"; do
    nice -n 5 cmake --build "$build" --target "quillon_fuzz_$name"
done

# A 64 MB quarantine instead of ASan's 256 MB: a freed block still waits through many inputs' worth
# of allocations before reuse, and the state target runs 1.4 times as fast (fewer first touches of
# fresh pages). No stack is recorded for each allocation and free: JUCE's XML reader allocates for
# every element and string, and the unwinding there is a large share of the state target's time.
# A report still shows the faulting access's stack; rerun the input with ASAN_OPTIONS= for the
# allocation's. Set ASAN_OPTIONS to override.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=0}

for name in "${targets[@]}"; do
    work="$build/fuzz-work/$name"
    mkdir -p "$work/corpus" "$work/findings"
    cp -n tests/fuzz/corpus/"$name"/* "$work/corpus/" 2>/dev/null || true
    dict=()
    if [[ -f "tests/fuzz/$name.dict" ]]; then dict=("-dict=tests/fuzz/$name.dict"); fi
    # Longest input: room for a state document, four blocks of MIDI scenario, a small audio file.
    case "$name" in
        state) max_len=4096 ;;
        midi) max_len=2048 ;;
        *) max_len=8192 ;;
    esac
    start=$(date +%s)
    # One process, low priority: the machine is shared. Findings land in $work/findings. Nothing
    # else writes to the corpus, so it is not reread during the run (-reload=0).
    nice -n 19 "$build/tests/fuzz/quillon_fuzz_$name" "$work/corpus" "${dict[@]}" \
        -runs="$runs" -reload=0 -max_len="$max_len" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$work/findings/" 2>"$work/log.txt" || { tail -n 40 "$work/log.txt"; exit 1; }
    end=$(date +%s)
    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || echo "?")
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/log.txt" | tail -n 1 || echo "?")
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || echo "?")
    echo "$name: $executions executions in $((end - start)) s ($rate per s), $coverage, corpus $(ls "$work/corpus" | wc -l) inputs, findings $(ls "$work/findings" | wc -l)"
done
