#!/usr/bin/env bash
# The LV2 bundle's factory presets as LV2 tools see them: lv2info lists every preset that
# quillon-render --list-presets names, and jalv (a real host, against a dummy JACK server that this
# script starts itself) lists them and applies one: its nine controls then show the preset's values,
# as quillon-render --preset --list-parameters gives them.
#   lv2-presets-run.sh BUNDLE URI QUILLON_RENDER PRESET
set -euo pipefail

bundle=$1
uri=$2
render=$3
preset=$4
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
fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

export HOME="$work"
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_START_SERVER=1
export LV2_PATH
LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)

mapfile -t names < <("$render" --list-presets | cut -f2)
((${#names[@]} >= 16)) || fail "quillon-render lists ${#names[@]} presets"

lv2info "$uri" >"$work/lv2info.out"
sed -n '/^\tPresets:/,/^\t[A-Z]/p' "$work/lv2info.out"
for name in "${names[@]}"; do
    grep -qxF "$(printf '\t         %s' "$name")" "$work/lv2info.out" || fail "lv2info does not list the preset \"$name\""
done
echo "lv2info lists all ${#names[@]} presets"

# The preset's URI from its label, as lv2info's Turtle dump of the plug-in gives it.
preset_uri=$(awk -v label="$preset" '
    /^<.*\/presets\/[^\/]*>$/ { subject = substr($0, 2, length($0) - 2) }
    $0 ~ "rdfs:label \"" label "\"" && subject != "" { print subject; exit }' "$bundle/presets.ttl")
[[ -n "$preset_uri" ]] || fail "no preset labelled \"$preset\" in presets.ttl"

jackd --no-realtime --name "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
if ! jack_wait --wait --timeout 10 >/dev/null 2>&1; then
    echo "the dummy JACK server did not start:" >&2
    cat "$work/jackd.log" >&2
    exit 1
fi

status=0
{
    sleep 1
    echo presets
    sleep 1
    echo "preset $preset_uri"
    sleep 1
    echo controls
    sleep 1
} | timeout 20 jalv "$uri" >"$work/jalv.out" 2>&1 || status=$?
cat "$work/jalv.out"
((status == 0)) || fail "jalv exited with status $status"
for name in "${names[@]}"; do
    grep -qF "($name)" "$work/jalv.out" || grep -qF "$name" "$work/jalv.out" || fail "jalv does not list the preset \"$name\""
done

# Each control at the preset's value (jalv prints six decimals).
"$render" --preset "$preset" --list-parameters | awk 'NR > 1 { print $2, $4 }' >"$work/expected"
while read -r name value; do
    shown=$(sed -En "s/^(> )?$name = ([-0-9.]+)\$/\\2/p" "$work/jalv.out" | tail -n 1)
    [[ -n "$shown" ]] || fail "jalv shows no control $name"
    awk -v a="$shown" -v b="$value" 'BEGIN { d = a - b; exit !(d <= 1e-6 && d >= -1e-6) }' ||
        fail "after the preset \"$preset\", jalv shows $name = $shown, expected $value"
done <"$work/expected"
echo "jalv listed the presets and applied \"$preset\": its nine controls show the preset's values"
