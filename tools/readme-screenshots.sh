#!/usr/bin/env bash
# Takes the README's screenshots from the real Standalone window: the editor on each background, the
# options panel with MIDI learn on (pointer over the gain slider, which shows the learn corners),
# and the about panel. Runs on an Xvfb display and a dummy JACK server of its own, with a click
# train playing so that the oscilloscope shows echoes. Writes docs/screenshot-*.png.
#   tools/readme-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
standalone="$build/processor/Quillon_artefacts/Release/Standalone/Quillon"
[[ -x "$standalone" ]] || { echo "missing $standalone: build Quillon_Standalone first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup()
{
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME/.config"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=("$!")
read -r -t 20 display <"$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

export JACK_DEFAULT_SERVER="quillon-shots-$$-$RANDOM"
export JACK_NO_START_SERVER=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=("$!")
jack_wait --wait --timeout 10 >/dev/null 2>&1 || { echo "JACK did not start" >&2; exit 1; }
jack_metro --bpm 150 --name metro >/dev/null 2>&1 &
pids+=("$!")

cat >"$HOME/.config/Quillon.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
EOF
"$standalone" >"$work/standalone.log" 2>&1 </dev/null &
pids+=("$!")
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' | head -n 1)

for ((i = 0; i < 100; ++i)); do
    ports=$(jack_lsp | grep '^Quillon:' | grep -i 'in' || true)
    [[ -n "$ports" ]] && break
    sleep 0.1
done
while read -r port; do
    [[ -n "$port" ]] && jack_connect metro:150_bpm "$port" 2>/dev/null || true
done <<<"${ports:-}"

# The editor fills the window below the Standalone's title bar, inside its thin border.
eval "$(xdotool getwindowgeometry --shell "$window")"
x0=$(((WIDTH - 620) / 2))
y0=$((HEIGHT - 305 - x0))

# Editor coordinates -> pointer actions.
move() { xdotool mousemove --sync --window "$window" $(($1 + x0)) $(($2 + y0)); }
click() { move "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }
shoot()
{
    sleep 1
    import -window "$window" -crop "620x305+$x0+$y0" +repage "png24:docs/$1"
    echo "docs/$1"
}

move 250 20 # over the background, away from every control
shoot screenshot-editor.png
click 405 90 # the background switch
move 250 20
shoot screenshot-editor-flat.png
click 405 90

click 602 15 # gear: options panel
click 345 40 # its MIDI learn toggle
move 30 150  # over the gain slider: the learn target
shoot screenshot-options-learn.png
click 345 40
click 602 15

click 83 15 # the about area in the top-left corner
move 250 20
shoot screenshot-about.png
click 250 20

# The editor at the user's zoom of 200 % (Quillon's own settings file), the same moment of the same
# echoes, beside the 100 % window at its real size.
kill "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" 2>/dev/null || true
unset 'pids[-1]'
mkdir -p "$HOME/.config/Quillon"
cat >"$HOME/.config/Quillon/Quillon.settings" <<ZOOM
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="editorZoomPercent" val="200"/>
</PROPERTIES>
ZOOM
XDG_CONFIG_HOME="$HOME/.config" "$standalone" >"$work/standalone-200.log" 2>&1 </dev/null &
pids+=("$!")
sleep 1
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' | head -n 1)
for ((i = 0; i < 100; ++i)); do
    ports=$(jack_lsp | grep '^Quillon:' | grep -i 'in' || true)
    [[ -n "$ports" ]] && break
    sleep 0.1
done
while read -r port; do
    [[ -n "$port" ]] && jack_connect metro:150_bpm "$port" 2>/dev/null || true
done <<<"${ports:-}"
eval "$(xdotool getwindowgeometry --shell "$window")"
x0=$(((WIDTH - 1240) / 2))
y0=$((HEIGHT - 610 - x0))
xdotool mousemove --sync --window "$window" $((500 + x0)) $((40 + y0))
sleep 1
import -window "$window" -crop "1240x610+$x0+$y0" +repage "png24:docs/screenshot-editor-200.png"
echo "docs/screenshot-editor-200.png"
convert docs/screenshot-editor.png -size 24x610 xc:white docs/screenshot-editor-200.png -background white \
    -gravity south +append "png24:docs/screenshot-editor-100-200.png"
echo "docs/screenshot-editor-100-200.png"
