#!/usr/bin/env bash
# Runs the LV2 bundle in jalv, a real LV2 host, headless against a dummy JACK server that this
# script starts and stops itself (under a name of its own, so parallel runs cannot clash): the
# plug-in must instantiate, show its nine controls at their defaults and leave cleanly when jalv is
# told to quit.
#   jalv-run.sh BUNDLE URI
set -euo pipefail

bundle=$1
uri=$2
work=$(mktemp -d)
server="quillon-jalv-$$-$RANDOM"
jackd_pid=
cleanup()
{
    if [[ -n "$jackd_pid" ]]; then
        kill "$jackd_pid" 2>/dev/null || true
        wait "$jackd_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work"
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

# jalv's console reads commands from its standard input: list the controls, run a little, and
# leave at the end of the input.
status=0
{
    sleep 1
    echo controls
    sleep 2
} | timeout 20 jalv "$uri" >"$work/jalv.out" 2>&1 || status=$?
cat "$work/jalv.out"

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}
((status == 0)) || fail "jalv exited with status $status"
grep -q "^Block length: *512 frames" "$work/jalv.out" || fail "jalv did not run the plug-in"
# The nine parameters are control ports: listed by symbol, at their defaults.
expected=(DelayTime=0.000000 DelayFeedback=0.500000 Mode=0.330000 Balance=0.500000 PingPong=0.000000
    HighCut=0.000000 LowCut=0.000000 DryWet=0.500000 Gain=0.900000)
for pair in "${expected[@]}"; do
    name=${pair%%=*}
    grep -Eq "^(> )?${name} = " "$work/jalv.out" || fail "control $name not listed"
    grep -Eq "^(> )?${name} = ${pair#*=}\$" "$work/jalv.out" || fail "control $name not at its default ${pair#*=}"
done
echo "jalv ran $uri with its nine controls at their defaults and quit cleanly"
