#!/usr/bin/env bash
# Soak run: minutes of audio through the processor with random automation, MIDI controllers with
# bindings, Mode and Sync changes under a moving tempo, state loads from another thread and the
# editor opening and closing (tests/soak/soak.cpp). Prints its figures; exit status 1 on a finding.
# Usage: tools/soak.sh [seconds of audio, default 600] [sample rate, default 48000]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset release >/dev/null
nice -n 5 cmake --build build/release --target quillon_soak
# The editor opens on an X server of the run's own, never on the desktop's.
time tests/formats/with-xvfb.sh build/release/tests/soak/quillon_soak "$@"
