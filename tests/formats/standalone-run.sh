#!/usr/bin/env bash
# Starts the Standalone application: its window must appear with the editor in it (screenshot of
# the whole window compared with REFERENCE) and the application must end cleanly when the window is
# closed as a window manager closes it.
#   standalone-run.sh STANDALONE REFERENCE X_SESSION_PROGRAM
# X_SESSION_PROGRAM is quillon_x_session. Needs DISPLAY and a HOME of its own (run under
# with-xvfb.sh). No sound card is needed: without one the application runs without audio. Leaves
# screenshot-NAME.png in the current folder.
set -euo pipefail

app=$1
reference=$2
x_session=$3
here=$(cd "$(dirname "$0")" && pwd)
shot="$PWD/screenshot-$(basename "$reference")"
log=$(mktemp)
pid=
session_pid=
cleanup()
{
    for p in $pid $session_pid; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -f "$log"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" >&2
    echo "--- the application's output:" >&2
    cat "$log" >&2
    exit 1
}

# The window-manager atoms of a desktop session (tests/formats/x_session.cpp says why).
coproc session { exec "$x_session" atoms; }
session_pid=$session_PID
read -r -t 10 ready <&"${session[0]}" || fail "quillon_x_session did not start"

# The pointer in the screen's corner, away from the window the application centres: resting on a
# control, it would bring up that control's tooltip over the picture.
xdotool mousemove 0 0
"$app" >"$log" 2>&1 </dev/null &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' 2>/dev/null | head -n 1 || true)
[[ -n "$window" ]] || fail "no window named Quillon appeared"

sleep 2
kill -0 "$pid" 2>/dev/null || fail "the application ended while opening"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "the Standalone's window: ${WIDTH} x ${HEIGHT}"
import -window "$window" "png24:$shot"
"$here/compare-screenshot.sh" "$reference" "$shot" 8% 300 || fail "the window does not show the editor"

"$x_session" close "$window" || fail "could not ask the window to close"
for ((i = 0; i < 200; ++i)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the application did not end within 20 s of its window being closed"
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "the application ended with status $status"
echo "the Standalone showed its editor and closed cleanly"
