#!/usr/bin/env bash
# Checks that the test suite leaves the desktop's X display alone. Starts an Xvfb on DISPLAY_TO_WATCH
# (default :0, which must be free) with its connection audit on, parks a client on it that holds a
# pointer grab (ImageMagick's import waiting for a click, as a screenshot tool would), and runs the
# given CTest presets with DISPLAY pointing there. Passes when the tests pass, no other program
# connected to that display and no window appeared on it.
# The grabbing client holds off every other client of that display, so a test that connected would
# hang there, as it would on a desktop where a screenshot tool is waiting for a click.
# Usage: tools/check-display-isolation.sh [PRESET...]   (default: release; the builds must exist)
set -euo pipefail
cd "$(dirname "$0")/.."

watched=${DISPLAY_TO_WATCH:-:0}
presets=("$@")
((${#presets[@]})) || presets=(release)

work=$(mktemp -d)
cleanup()
{
    kill "${grab_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$watched" -audit 1 -nolisten tcp -screen 0 1280x1024x24 2>"$work/audit.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    DISPLAY=$watched xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
windows()
{
    DISPLAY=$watched xwininfo -root -children | sed -n 's/^ *\([0-9]*\) child.*/\1/p'
}
before=$(windows)
# import's grab fails while the new server is still settling; it gets a few tries.
for _ in 1 2 3 4 5; do
    DISPLAY=$watched import "$work/never.png" 2>>"$work/import.log" &
    grab_pid=$!
    sleep 1
    kill -0 "$grab_pid" 2>/dev/null && break
    grab_pid=
done
[[ -n "$grab_pid" ]] || { echo "the grabbing client did not start:" >&2; cat "$work/import.log" >&2; exit 1; }
seen=$(wc -l <"$work/audit.log")

status=0
for preset in "${presets[@]}"; do
    DISPLAY=$watched ctest --preset "$preset" --output-on-failure || status=1
done

# Every client that connected while the tests ran, read once the grab has ended (the server may
# hold a new connection back until then); the windows are counted after that.
kill -0 "$grab_pid" 2>/dev/null || { echo "the grabbing client ended during the run" >&2; status=1; }
kill "$grab_pid"
wait "$grab_pid" 2>/dev/null || true
sleep 1
strangers=$(tail -n +$((seen + 1)) "$work/audit.log" | grep ' connected from ' || true)
after=$(windows)

echo "clients that connected to $watched during the tests: ${strangers:-none}"
echo "top-level windows on $watched: ${before:-0} before the tests, ${after:-0} after"
[[ -z "$strangers" && "${before:-0}" == "${after:-0}" ]] || status=1
exit $status
