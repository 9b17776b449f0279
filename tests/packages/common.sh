# Shared by the package tests: failing, and loading installed modules the way hosts do.

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# validate_installed FORMATS_DIR VALIDATOR URI VST3_BUNDLE LV2_BUNDLE VST2_MODULE
# Our validator loads each installed format under an X server of its own and exchanges saved states
# with the next one; jalv runs the installed LV2 bundle.
validate_installed()
{
    local formats_dir=$1 validator=$2 uri=$3 vst3=$4 lv2=$5 vst=$6
    local runs=("VST3 $vst3 LV2 $lv2" "LV2 $lv2 VST $vst" "VST $vst VST3 $vst3")
    local run format location peer peer_location
    for run in "${runs[@]}"; do
        read -r format location peer peer_location <<<"$run"
        echo "== validator: $format $location (states exchanged with $peer) =="
        "$formats_dir/with-xvfb.sh" "$validator" "$format" "$location" "$peer" "$peer_location" \
            >"$work/validator.log" 2>&1 || { cat "$work/validator.log"; fail "the validator rejected $location"; }
        tail -n 3 "$work/validator.log"
    done
    echo "== jalv: $lv2 =="
    "$formats_dir/with-xvfb.sh" "$formats_dir/jalv-run.sh" "$lv2" "$uri" | tail -n 1
}

# lv2_bundle_found URI EXPECTED_BUNDLE: lilv's search path (LV2_PATH, or its default) finds the plug-in
# in EXPECTED_BUNDLE.
lv2_bundle_found()
{
    local info
    info=$(lv2info "$1") || fail "lv2info does not find $1"
    grep -Eq "^[[:space:]]*Bundle:[[:space:]]*file://$2/?\$" <<<"$info" || { echo "$info" | head -n 20; fail "lv2info finds $1 elsewhere than $2"; }
    echo "lv2info finds $1 in $2"
}
