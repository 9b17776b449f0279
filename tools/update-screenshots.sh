#!/usr/bin/env bash
# Rewrites the reference screenshots under tests/screenshots/ from the built plug-ins: runs the tests
# labelled "screenshots" with QUILLON_UPDATE_REFERENCES=1, so that each stores its screenshot as the
# new reference instead of comparing. Look at every image before committing it.
#   tools/update-screenshots.sh            Linux references (build/release)
#   tools/update-screenshots.sh --windows  also the Wine reference (build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."

export QUILLON_UPDATE_REFERENCES=1
ctest --test-dir build/release -L screenshots --output-on-failure
if [[ " $* " == *" --windows "* ]]; then
    ctest --test-dir build/windows -L screenshots --output-on-failure
fi
git status --short tests/screenshots
