#!/usr/bin/env bash
# The processor, format and renderer tests under AddressSanitizer + UndefinedBehaviorSanitizer
# (preset asan) and ThreadSanitizer (preset tsan), one after the other, with the time each takes.
# `clang` runs the engine, processor and renderer tests in the fuzz preset's build instead (clang's
# ASan + UBSan, every check fatal): it shares JUCE's instrumented build with tools/fuzz.sh, so after
# a fuzzing build it needs only the tests compiled.
# Usage: tools/sanitizers.sh [asan] [tsan] [clang]    (asan and tsan when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
if ((${#presets[@]} == 0)); then presets=(asan tsan); fi

tools/install-deps.sh
status=0
for preset in "${presets[@]}"; do
    if [[ "$preset" == clang ]]; then
        start=$(date +%s)
        cmake --preset fuzz >/dev/null
        nice -n 10 cmake --build build/fuzz --target engine_tests processor_tests render_tests quillon-render
        built=$(date +%s)
        export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
        # JUCE 7's FLAC reader shifts negative sample values left (juce_FlacAudioFormat.cpp, useSamples),
        # which UBSan reports on the first FLAC file read; the FLAC cases are left out here.
        for run in "build/fuzz/tests/engine_tests" "build/fuzz/tests/processor/processor_tests" \
            "build/fuzz/tests/render/render_tests --gtest_filter=-*Flac*"; do
            # shellcheck disable=SC2086
            if ! $run; then status=1; fi
        done
        done_at=$(date +%s)
        echo "clang: build $((built - start)) s, tests $((done_at - built)) s"
        continue
    fi
    start=$(date +%s)
    cmake --preset "$preset" >/dev/null
    nice -n 5 cmake --build --preset "$preset"
    built=$(date +%s)
    # The processor, state, thread, format, renderer and fuzz-corpus tests; the artwork and Windows
    # groups add nothing a sanitizer could find in the audio or parsing code. Debian's jalv is not
    # built with ThreadSanitizer and cannot load a module that is (its runtime needs static TLS that
    # a library opened later does not get), so the tsan run leaves out the jalv tests; the LV2
    # module is still run there by our own validator host, which is instrumented. The asan run
    # leaves out the renderer's FLAC cases, for the reason given for clang above (GCC's UBSan stops
    # at the same shift).
    exclude=()
    if [[ "$preset" == tsan ]]; then exclude=(-E 'jalv'); fi
    if [[ "$preset" == asan ]]; then exclude=(-E 'RenderFormats.*/Flac'); fi
    if ! ctest --preset "$preset" -R 'BlockProcessing|TempoSync|Parameters|ProcessorShell|MidiLearn|SavedState|Threads|CommaDecimalLocale|formats|Render|render|fuzz_corpus' "${exclude[@]}"; then
        status=1
    fi
    done_at=$(date +%s)
    echo "$preset: build $((built - start)) s, tests $((done_at - built)) s"
done
exit $status
