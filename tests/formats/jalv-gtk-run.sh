#!/usr/bin/env bash
# Shows the LV2 bundle's own editor in Debian's jalv.gtk3 (embedded through suil, JUCE's X11 UI in a
# GTK window) against a dummy JACK server that this script starts and stops itself: the window must
# appear without X errors and show the editor's art (screenshot compared with REFERENCE), and when
# the window is closed as a window manager closes it, jalv must take the editor down and end cleanly.
#   jalv-gtk-run.sh BUNDLE URI REFERENCE X_SESSION_PROGRAM
# X_SESSION_PROGRAM is quillon_x_session. Needs DISPLAY (run under with-xvfb.sh). Leaves
# screenshot-NAME.png in the current folder.
set -euo pipefail

bundle=$1
uri=$2
reference=$3
x_session=$4
here=$(cd "$(dirname "$0")" && pwd)
shot="$PWD/screenshot-$(basename "$reference")"
work=$(mktemp -d)
server="quillon-jalv-gtk-$$-$RANDOM"
jackd_pid=
jalv_pid=
session_pid=
cleanup()
{
    for pid in $jalv_pid $jackd_pid $session_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" >&2
    echo "--- jalv's output:" >&2
    cat "$work/jalv.out" >&2 || true
    exit 1
}

export JACK_DEFAULT_SERVER="$server"
export JACK_NO_START_SERVER=1
export LV2_PATH
LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)

jackd --no-realtime --name "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
if ! jack_wait --wait --timeout 10 >/dev/null 2>&1; then
    echo "the dummy JACK server did not start:" >&2
    cat "$work/jackd.log" >&2
    exit 1
fi

# The window-manager atoms of a desktop session (tests/formats/x_session.cpp says why).
coproc session { exec "$x_session" atoms; }
session_pid=$session_PID
read -r -t 10 ready <&"${session[0]}" || fail "quillon_x_session did not start"

# --no-menu: no jalv menu bar, so the window holds the plug-in's editor alone.
jalv.gtk3 --no-menu "$uri" >"$work/jalv.out" 2>&1 </dev/null &
jalv_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' 2>/dev/null | head -n 1 || true)
[[ -n "$window" ]] || fail "no jalv window named Quillon appeared"
kill -0 "$jalv_pid" 2>/dev/null || fail "jalv ended while opening"

# The first refresh ticks and paints.
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "jalv's window: ${WIDTH} x ${HEIGHT}"
((WIDTH >= 620 && HEIGHT >= 305)) || fail "the window (${WIDTH} x ${HEIGHT}) is smaller than the editor"
import -window "$window" -crop 620x305+0+0 +repage "png24:$shot"
"$here/compare-screenshot.sh" "$reference" "$shot" 8% 300 || fail "the window does not show the editor's art"

"$x_session" close "$window" || fail "could not ask the window to close"
status=0
for ((i = 0; i < 200; ++i)); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$jalv_pid" 2>/dev/null; then
    fail "jalv did not end within 20 s of its window being closed"
fi
wait "$jalv_pid" || status=$?
jalv_pid=
((status == 0)) || fail "jalv ended with status $status after its window was closed"

if grep -Eiq 'X Error|BadWindow|BadMatch|BadDrawable|BadAccess|BadValue|Gdk-(ERROR|CRITICAL)|Gtk-CRITICAL|Xlib:' "$work/jalv.out"; then
    fail "X or GTK errors in jalv's output"
fi
grep -q "^Block length: *512 frames" "$work/jalv.out" || fail "jalv did not run the plug-in"
cat "$work/jalv.out"
echo "jalv.gtk3 showed the editor and closed it cleanly"
