#!/usr/bin/env bash
# What the open editor costs while audio runs: CPU time over SECONDS (default 30) of
#   1. the Standalone application, editor open (at 100 % and at the user's zoom of 200 %), playing
#      through a dummy JACK server: the whole
#      process, its message thread (where the editor's refresh and painting run), JUCE's timer
#      thread (which wakes the message thread for each timer) and the X server; then again without
#      any audio device;
#   2. the LV2 plug-in in jalv without an editor (console) and in jalv.gtk3 with its editor, same
#      server, same input: the difference is what the open editor costs.
# The input is a click train from jack_metro (five clicks a second, with their echoes), so the
# oscilloscope has something to draw throughout. Everything runs on an Xvfb display and a JACK server of its own.
# Prints the figures; not a test (the machine's load changes them).
#   tools/editor-cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
seconds=${2:-30}
artefacts="$build/processor/Quillon_artefacts/Release"
standalone="$artefacts/Standalone/Quillon"
lv2_bundle="$artefacts/LV2/Quillon.lv2"
for f in "$standalone" "$lv2_bundle"; do
    [[ -e "$f" ]] || { echo "missing $f: build the Quillon_Standalone and Quillon_LV2 targets first" >&2; exit 1; }
done
export LV2_PATH
LV2_PATH=$(cd "$(dirname "$lv2_bundle")" && pwd)
uri=$(lv2ls | head -n 1)
[[ -n "$uri" ]] || { echo "no plug-in in $lv2_bundle" >&2; exit 1; }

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
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$HOME/.config"

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
pids+=("$xvfb_pid")
read -r -t 20 display <"$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

export JACK_DEFAULT_SERVER="quillon-cpu-$$-$RANDOM"
export JACK_NO_START_SERVER=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=("$!")
jack_wait --wait --timeout 10 >/dev/null 2>&1 || { echo "JACK did not start" >&2; exit 1; }

jack_metro --bpm 300 --name metro >/dev/null 2>&1 &
pids+=("$!")

ticks=$(getconf CLK_TCK)
# CPU seconds (user + system) of a process or of one of its threads (/proc/PID/task/TID).
cpu_of()
{
    awk -v t="$ticks" '{ sub(/^.*\) /, ""); printf "%.3f", ($12 + $13) / t }' "$1/stat"
}
percent()
{
    awk -v a="$1" -v b="$2" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s * 100 }'
}

# Feeds the click train to a client's inputs, once its ports exist.
connect_metro()
{
    local client=$1 ports=
    for ((i = 0; i < 100; ++i)); do
        ports=$(jack_lsp | grep "^$client:" | grep -i "in" || true)
        [[ -n "$ports" ]] && break
        sleep 0.1
    done
    [[ -n "$ports" ]] || { echo "no input ports of $client in JACK" >&2; jack_lsp >&2; cat "$work"/*.log >&2; exit 1; }
    while read -r port; do
        jack_connect metro:300_bpm "$port" 2>/dev/null || true
    done <<<"$ports"
}

# JUCE's timer thread of process PID, if it has one: it wakes the message thread for every timer
# (the editor's refresh, the window's repaint clock), so its time belongs to the window too.
timer_thread_of()
{
    local task
    for task in /proc/"$1"/task/*; do
        [[ "$(cat "$task/comm" 2>/dev/null)" == "JUCE Timer" ]] && { echo "$task"; return; }
    done
    echo ""
}

# Measures process PID (its main thread, JUCE's timer thread) and the X server over SECONDS.
measure()
{
    local label=$1 pid=$2
    local p0 m0 t0 x0 p1 m1 t1 x1 timer
    sleep 5 # settle: first paints, connections
    timer=$(timer_thread_of "$pid")
    p0=$(cpu_of "/proc/$pid") m0=$(cpu_of "/proc/$pid/task/$pid") x0=$(cpu_of "/proc/$xvfb_pid")
    t0=$([[ -n "$timer" ]] && cpu_of "$timer" || echo 0)
    sleep "$seconds"
    kill -0 "$pid" 2>/dev/null || { echo "$label ended during the measurement" >&2; exit 1; }
    p1=$(cpu_of "/proc/$pid") m1=$(cpu_of "/proc/$pid/task/$pid") x1=$(cpu_of "/proc/$xvfb_pid")
    t1=$([[ -n "$timer" ]] && cpu_of "$timer" || echo 0)
    printf '| %s | %s %% | %s %% | %s %% | %s %% |\n' "$label" "$(percent "$p0" "$p1")" "$(percent "$m0" "$m1")" \
        "$(percent "$t0" "$t1")" "$(percent "$x0" "$x1")"
}

stop()
{
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

echo "CPU time over $seconds s, in % of one core (dummy JACK server, 48 kHz, 512-sample blocks; load average $(cut -d ' ' -f 1-3 /proc/loadavg)):"
echo
echo "| Run | Process | Its main (message) thread | JUCE's timer thread | X server |"
echo "|---|---|---|---|---|"

# 1. The Standalone, set to play through JACK with its input on (it mutes the input by default).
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
app=$!
pids+=("$app")
timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' >/dev/null
connect_metro Quillon
measure "Standalone, editor open" "$app"
stop "$app"

# The same with the editor at the user's zoom of 200 % (remembered in Quillon's own settings file):
# four times the pixels, drawn from the 2x art.
mkdir -p "$HOME/.config/Quillon"
cat >"$HOME/.config/Quillon/Quillon.settings" <<ZOOM
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="editorZoomPercent" val="200"/>
</PROPERTIES>
ZOOM
"$standalone" >"$work/standalone-200.log" 2>&1 </dev/null &
app=$!
pids+=("$app")
timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' >/dev/null
connect_metro Quillon
measure "Standalone, editor open at 200 %" "$app"
stop "$app"
rm "$HOME/.config/Quillon/Quillon.settings"

# The same with no audio device at all (no settings: JUCE finds no sound card here), so the
# oscilloscope has nothing to draw and only the editor's own refresh and repaints run.
rm "$HOME/.config/Quillon.settings"
JACK_DEFAULT_SERVER=none "$standalone" >"$work/standalone-silent.log" 2>&1 </dev/null &
app=$!
pids+=("$app")
timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' >/dev/null
measure "Standalone, editor open, no audio" "$app"
stop "$app"

# 2. The LV2 plug-in in jalv, without and with its editor.
jalv "$uri" >"$work/jalv.log" 2>&1 < <(sleep $((seconds + 20))) &
jalv_pid=$!
pids+=("$jalv_pid")
connect_metro Quillon
measure "jalv, no editor" "$jalv_pid"
stop "$jalv_pid"

jalv.gtk3 --no-menu "$uri" >"$work/jalv-gtk.log" 2>&1 </dev/null &
jalv_pid=$!
pids+=("$jalv_pid")
timeout 30 xdotool search --sync --onlyvisible --name '^Quillon$' >/dev/null
connect_metro Quillon
measure "jalv.gtk3, editor open" "$jalv_pid"
stop "$jalv_pid"
