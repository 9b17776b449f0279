#!/usr/bin/env bash
# The Standalone at the user's zoom, as a user meets it, in three runs of the application:
#  1. no settings file: the window opens at 100 %; a right-click on the background opens the menu,
#     and "Zoom 150 %" (chosen with the keyboard) resizes the window and is written to the user's
#     settings file;
#  2. the next run opens at 150 % by itself;
#  3. with the settings file at 200 %: the window matches its reference, is sharper than the 100 %
#     window enlarged (quillon_sharpness_check), and a drag where the 200 % window shows the
#     feedback knob turns it (its read-out changes).
#   standalone-zoom-run.sh STANDALONE X_SESSION_PROGRAM SHARPNESS_CHECK SCREENSHOTS_DIR
# Needs DISPLAY and a HOME of its own (run under with-xvfb.sh, which also gives XDG_CONFIG_HOME).
# Leaves screenshot-*.png in the current folder.
set -euo pipefail

app=$1
x_session=$2
sharpness=$3
references=$4
here=$(cd "$(dirname "$0")" && pwd)
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Quillon/Quillon.settings"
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

coproc session { exec "$x_session" atoms; }
session_pid=$session_PID
read -r -t 10 ready <&"${session[0]}" || fail "quillon_x_session did not start"

window=
start()
{
    "$app" >"$log" 2>&1 </dev/null &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] || fail "no window named Quillon appeared"
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "the application ended while opening"
    geometry
}

geometry()
{
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The editor fills the window below the application's own bars, with a 1-pixel border.
    editor_top=$((HEIGHT - editor_height - 1))
}

stop()
{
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
}

shoot()
{
    import -window "$window" "png24:$PWD/screenshot-$1.png"
}

# The pointer over the tape window (background, no control, so no read-out shows) at a zoom.
rest_pointer()
{
    local zoom=$1
    xdotool mousemove --window "$window" $((1 + 245 * zoom / 100)) $((editor_top + 160 * zoom / 100))
    sleep 0.5
}

# The editor's part of a screenshot at a zoom in percent.
crop_editor()
{
    local zoom=$1 in=$2 out=$3
    convert "$in" -crop "$((620 * zoom / 100))x$((305 * zoom / 100))+1+$editor_top" +repage "png24:$out"
}

expect_width()
{
    local zoom=$1
    local width=$((620 * zoom / 100 + 2))
    ((WIDTH == width)) || fail "at $zoom % the window should be $width pixels wide, it is $WIDTH"
    echo "at $zoom %: the window is $WIDTH x $HEIGHT"
}

# 1. 100 %, then 150 % from the background menu.
rm -f "$settings"
editor_height=305
start
expect_width 100
rest_pointer 100
shoot standalone-zoom100
crop_editor 100 "$PWD/screenshot-standalone-zoom100.png" "$PWD/editor-zoom100.png"
# The tape window left of the knobs is background: no control there.
xdotool mousemove --window "$window" $((1 + 245)) $((editor_top + 160)) click 3
sleep 1
xdotool key Down Down Down Return
sleep 2
editor_height=458
geometry
expect_width 150
[[ -f "$settings" ]] && grep -q 'name="editorZoomPercent" val="150"' "$settings" ||
    fail "choosing Zoom 150 % did not write it to $settings"
rest_pointer 150
shoot standalone-zoom150-menu
"$here/compare-screenshot.sh" "$references/standalone-zoom150.png" "$PWD/screenshot-standalone-zoom150-menu.png" 8% 600 ||
    fail "the window at 150 % differs from its reference"
stop

# 2. The next window opens at the remembered 150 %.
start
expect_width 150
stop

# 3. 200 % from the settings file.
cat >"$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="editorZoomPercent" val="200"/>
</PROPERTIES>
XML
editor_height=610
start
expect_width 200
rest_pointer 200
shoot standalone-zoom200
"$here/compare-screenshot.sh" "$references/standalone-zoom200.png" "$PWD/screenshot-standalone-zoom200.png" 8% 1200 ||
    fail "the window at 200 % differs from its reference"
crop_editor 200 "$PWD/screenshot-standalone-zoom200.png" "$PWD/editor-zoom200.png"
"$sharpness" "$PWD/editor-zoom200.png" "$PWD/editor-zoom100.png" || fail "the 200 % window is not sharp"

# The feedback knob (editor 295,124 70 x 70) where the 200 % window shows it: 80 pixels up.
readout="94x36+$((1 + 307 * 2))+$((editor_top + 199 * 2))"
convert "$PWD/screenshot-standalone-zoom200.png" -crop "$readout" +repage "png24:$PWD/readout-before.png"
x=$((1 + 330 * 2))
y=$((editor_top + 159 * 2))
xdotool mousemove --window "$window" $x $y
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $x $((y - step * 10))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.5
shoot standalone-zoom200-dragged
convert "$PWD/screenshot-standalone-zoom200-dragged.png" -crop "$readout" +repage "png24:$PWD/readout-after.png"
changed=$(compare -metric AE -fuzz 10% "$PWD/readout-before.png" "$PWD/readout-after.png" null: 2>&1 || true)
changed=${changed%% *}
echo "$changed pixels of the feedback read-out changed with the drag"
[[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 20)) || fail "the drag at the scaled knob did not change the feedback read-out"
stop
echo "the Standalone opened, zoomed from its menu, remembered the zoom, and answered at 200 %"
