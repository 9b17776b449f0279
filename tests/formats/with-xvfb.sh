#!/usr/bin/env bash
# Runs a command against an X server of its own (Xvfb on a display it picks itself, so parallel
# tests cannot clash) with a HOME of its own (so that nothing installed in the user's plug-in
# folders is found instead of the build tree's plug-ins, and nothing is written there).
#   with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

work=$(mktemp -d)
xvfb_pid=
cleanup()
{
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: Xvfb chooses a free display and writes its number once it accepts connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 20 display <"$work/display"; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

mkdir "$work/home"
DISPLAY=":$display" HOME="$work/home" "$@"
