#!/usr/bin/env bash
# The processor, format and renderer tests under AddressSanitizer + UndefinedBehaviorSanitizer
# (preset asan) and ThreadSanitizer (preset tsan), one after the other, with the time each takes.
# Usage: tools/sanitizers.sh [asan] [tsan]    (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if ((${#presets[@]} == 0)); then presets=(asan tsan); fi

tools/install-deps.sh
status=0
for preset in "${presets[@]}"; do
    start=$(date +%s)
    cmake --preset "$preset" >/dev/null
    nice -n 5 cmake --build --preset "$preset"
    built=$(date +%s)
    # The processor, state, thread, format, renderer and fuzz-corpus tests; the artwork and Windows
    # groups add nothing a sanitizer could find in the audio or parsing code.
    if ! ctest --preset "$preset" -R 'BlockProcessing|TempoSync|Parameters|ProcessorShell|MidiLearn|SavedState|Threads|CommaDecimalLocale|formats|Render|render|fuzz_corpus' ; then
        status=1
    fi
    done_at=$(date +%s)
    echo "$preset: build $((built - start)) s, tests $((done_at - built)) s"
done
exit $status
