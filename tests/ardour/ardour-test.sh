#!/usr/bin/env bash
# Quillon in Ardour, headless: a session with a track of clicks, Quillon inserted in one format,
# parameters set through Ardour, exported, saved, re-opened, exported again, and a DelayTime
# automation lane played back. Run under tests/formats/with-xvfb.sh (its own X server and HOME).
#
#   ardour-test.sh FORMAT PLUGIN RENDER CHECK [PRESET]
#     FORMAT  LV2, VST3 or VST2
#     PLUGIN  the built plug-in: the Quillon.lv2 folder, the Quillon.vst3 folder or Quillon.so
#     RENDER  quillon-render, which renders the exported clicks for comparison
#     CHECK   quillon-wav-check (tests/ardour/wav_check.cpp)
#     PRESET  a factory preset's name: instead of the settings, Ardour makes Quillon with that
#             preset loaded from the plug-in's own presets (LV2: the bundle's presets.ttl); then
#             only the create and dry steps run, and the export must equal quillon-render --preset
#
# Checked: Ardour lists the nine parameters, shows the defaults on a fresh insert and the values set
# after a re-open; the echo of the first click lands at the DelayTime lag; the export equals
# quillon-render's output of the exported clicks with the same settings; the export after re-opening
# equals the one before; the automation lane moves the echo of the second click.
#
# Ardour's configuration and caches live in the test's folder. Headless Ardour reads VST2 and VST3
# plug-ins only from its scan cache, so its scanners run first. Each Ardour run exports once, as its
# last action (session.lua): Ardour 7.3 corrupts its heap in an export now and then, also with no
# plug-in loaded, and then aborts (status 134) or crashes (status 139), mostly while it frees its
# exporter as the session closes, sometimes earlier. Each run may leave a core file, and gdb reads
# the crashed thread's backtrace from it: a crash with a frame in Quillon's module fails the test at
# once; any other crash after the step has written all its results is reported and tolerated, and
# one before that runs the step again (twice at most). Without a core file to read, only an abort
# (134) counts as Ardour's own.
set -euo pipefail

format=$1
plugin=$(realpath "$2")
render=$3
check=$4
preset=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
cp "$here/clicks.lua" "$XDG_CONFIG_HOME/ardour7/scripts/_quillon_test_clicks.lua"
cp "$here/export.preset" "$XDG_CONFIG_HOME/ardour7/export/quillon-test.preset"

# Only the plug-in under test is visible; nothing of the machine's own plug-in folders.
export LV2_PATH="$work/lv2" LXVST_PATH="$work/vst" VST3_PATH="$HOME/.vst3"
mkdir -p "$LV2_PATH" "$LXVST_PATH" "$HOME/.vst3"
ardour_lib=/usr/lib/ardour7
case "$format" in
LV2) ln -s "$plugin" "$LV2_PATH/Quillon.lv2" ;;
VST3)
    ln -s "$plugin" "$HOME/.vst3/Quillon.vst3"
    LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -f "$HOME/.vst3/Quillon.vst3"
    ;;
VST2)
    ln -s "$plugin" "$LXVST_PATH/Quillon.so"
    LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst-scanner" -f "$LXVST_PATH/Quillon.so"
    ;;
*)
    echo "unknown format $format" >&2
    exit 2
    ;;
esac

# Set through Ardour: Short mode (Mode 0), DelayTime 0.5, i.e. 0.005 + 0.095 x 0.5 = 0.0525 s.
# Short, because the delay's glide comes to rest where one more smoothing step no longer changes the
# stored float: up to 6 samples short of its target below 4096 samples, 24 below 16384.
settings="Mode=0,DelayTime=0.5,DelayFeedback=0.3,HighCut=0.2,LowCut=0.1,Gain=0.85,DryWet=0.5"
defaults="DelayTime=0,DelayFeedback=0.5,Mode=0.33,Balance=0.5,PingPong=0,HighCut=0,LowCut=0,DryWet=0.5,Gain=0.9"
rate=48000

results="$work/results.txt"
: >"$results"

# The crashed thread's backtrace from the core file that a run left in its folder, if any.
crash_backtrace()
{
    local core
    core=$(find "$1" -maxdepth 1 -name 'core*' -type f -print -quit)
    [[ -n "$core" ]] && command -v gdb >/dev/null || return 1
    gdb -q -batch -ex bt /usr/lib/ardour7/luasession "$core" 2>/dev/null | grep '^#' || true
}

# Runs one step; a run that Ardour's own fault ends (see above) before the step has written all its
# results is run again, twice at most (the create step from scratch). Any other failure fails at once.
run_step()
{
    local step=$1 attempt status rundir backtrace ardours_own
    for attempt in 1 2 3; do
        echo "== Ardour: $step ($format), attempt $attempt"
        [[ $step == create ]] && rm -rf "$work/session"
        rundir="$work/run-$step-$attempt"
        mkdir -p "$rundir"
        status=0
        (
            cd "$rundir"
            ulimit -c unlimited
            QUILLON_STEP=$step QUILLON_FORMAT=$format QUILLON_WORK=$work QUILLON_SETTINGS=$settings \
                QUILLON_PRESET=$preset exec ardour7-lua "$here/session.lua"
        ) >"$work/$step.log" 2>&1 || status=$?
        ardours_own=0
        if ((status != 0)); then
            if backtrace=$(crash_backtrace "$rundir"); then
                echo "Ardour ended with status $status; the crashed thread's backtrace:"
                head -n 12 <<<"$backtrace"
                if grep -q 'Quillon' <<<"$backtrace"; then
                    echo "the crash is in Quillon's module"
                elif ((status == 134 || status == 139)); then
                    ardours_own=1
                fi
            elif ((status == 134)); then
                ardours_own=1
            fi
        fi
        rm -rf "$rundir"
        if grep -qx "done $step" "$results"; then
            if ((status == 0)); then
                return 0
            fi
            if ((ardours_own)); then
                echo "Ardour crashed (status $status) after the $step step had written all its results; tolerated"
                return 0
            fi
        fi
        if ((!ardours_own)); then
            break
        fi
        echo "Ardour crashed (status $status) during the $step step:"
        tail -n 5 "$work/$step.log"
    done
    echo "Ardour failed in the $step step (status $status):"
    tail -n 40 "$work/$step.log"
    grep '^error' "$results" || true
    exit 1
}

steps=(create reopen dry automate)
if [[ -n "$preset" ]]; then
    # The preset's nine values, as the renderer applies them (its --list-parameters value column).
    preset_values=$("$render" --preset "$preset" --list-parameters | awk 'NR > 1 { printf "%s%s=%s", sep, $2, $4; sep = "," }')
    [[ -n "$preset_values" ]] || { echo "quillon-render knows no preset $preset" >&2; exit 1; }
    settings=""
    steps=(create dry)
fi
for step in "${steps[@]}"; do
    run_step $step
done
cat "$results"

failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Ardour's values against the expected ones, each name=value pair; 1e-6 covers float storage.
expect_values()
{
    local label=$1 expected=$2 line
    line=$(grep "^values $label " "$results" | tail -n 1 | cut -d' ' -f3)
    for pair in ${expected//,/ }; do
        local name=${pair%%=*} want=${pair#*=} got
        got=$(tr ',' '\n' <<<"$line" | sed -n "s/^$name=//p")
        if [[ -z "$got" ]] || ! awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; exit !(d <= 1e-6 && d >= -1e-6) }'; then
            fail "$label: Ardour shows $name = ${got:-nothing}, expected $want"
        fi
    done
}

if [[ -n "$preset" ]]; then
    # Loaded with the preset, Quillon shows its values from the start; its export is the renderer's.
    expect_values fresh "$preset_values"
    expect_values set "$preset_values"
    "$render" --quiet --tail 0 --bits 32 --block 1024 --preset "$preset" "$work/dry.wav" "$work/rendered.wav"
    # LV2 in Ardour differs from the renderer by a few millionths (see docs/TESTING.md); Dub Echo's
    # long, high feedback carries it further: measured 1.08e-5.
    "$check" close "$work/wet.wav" "$work/rendered.wav" 2e-5 || fail "Ardour's export differs from quillon-render --preset"
    if ((failures > 0)); then
        echo "$failures check(s) failed ($format, preset $preset)"
        exit 1
    fi
    echo "Ardour test passed ($format, preset $preset)"
    exit 0
fi

expected_after_set=$defaults
for pair in ${settings//,/ }; do
    expected_after_set=$(tr ',' '\n' <<<"$expected_after_set" | sed "s/^${pair%%=*}=.*/$pair/" | paste -sd,)
done
expect_values fresh "$defaults"
expect_values set "$expected_after_set"
expect_values reopened "$expected_after_set"

# The export against quillon-render of the exported clicks, same settings, Ardour's block length.
render_args=()
for pair in ${settings//,/ }; do render_args+=(--set "$pair"); done
"$render" --quiet --tail 0 --bits 32 --block 1024 "${render_args[@]}" "$work/dry.wav" "$work/rendered.wav"
"$check" close "$work/wet.wav" "$work/rendered.wav" 1e-5 || fail "Ardour's export differs from quillon-render's"
"$check" close "$work/wet.wav" "$work/reopened.wav" 0 || fail "the export after re-opening differs from the one before"

# Echo lags from the law: Short, (0.005 + 0.095 x DelayTime) s; the lane steps from 0.5 to 0.75 at
# 12 s (session.lua), between the clicks at 10 s and 22 s.
lag()
{
    awk -v t="$1" -v r="$rate" 'BEGIN { printf "%d", (0.005 + 0.095 * t) * r + 0.5 }'
}
for click in 1 2; do
    "$check" lag "$work/dry.wav" "$work/wet.wav" $click "$(lag 0.5)" 8 || fail "the echo of click $click is not at the DelayTime lag"
done
"$check" lag "$work/dry.wav" "$work/automated.wav" 1 "$(lag 0.5)" 8 || fail "before the lane's step, the echo moved"
"$check" lag "$work/dry.wav" "$work/automated.wav" 2 "$(lag 0.75)" 8 || fail "the automation lane did not move the echo"

if ((failures > 0)); then
    echo "$failures check(s) failed ($format)"
    exit 1
fi
echo "Ardour test passed ($format)"
