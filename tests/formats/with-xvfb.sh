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

# -displayfd: Xvfb chooses a free display and writes its number once it accepts connections. It
# starts in well under a second; on a machine under heavy load a start has been seen to stall, so a
# start gets a minute and a second try.
display=
for attempt in 1 2; do
    rm -f "$work/display"
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    if read -r -t 60 display <"$work/display" && [[ -n "$display" ]]; then
        break
    fi
    echo "Xvfb did not start (attempt $attempt):" >&2
    cat "$work/xvfb.log" >&2
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    display=
done
[[ -n "$display" ]] || exit 1

mkdir "$work/home"
# The user's settings (the editor's zoom) go to that HOME too, whatever the caller's XDG_CONFIG_HOME.
DISPLAY=":$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$@"
