#!/bin/sh
# Redraws the reference pictures of the editor's components (tests/ui/reference/*.png) from the
# current code. Look at every picture before committing it.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build/release}"
cmake --build "$build" --target ui_components_tests
mkdir -p "$root/tests/ui/reference"
QUILLON_UPDATE_UI_REFERENCES=1 "$build/tests/ui/ui_components_tests" --gtest_filter='ReferenceImages.*'
ls -l "$root/tests/ui/reference"
