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

# ardour_scanners_find VST3_BUNDLE VST2_MODULE: Ardour's own scanners (which Ardour runs before it lists
# VST3 and VST2 plug-ins) load the installed modules and write Quillon, at its installed path, into
# their caches.
ardour_scanners_find()
{
    local lib=/usr/lib/ardour7 cache="$work/ardour-cache"
    [[ -x "$lib/ardour-vst3-scanner" && -x "$lib/ardour-vst-scanner" ]] || fail "Ardour's plug-in scanners are not installed"
    rm -rf "$cache"
    mkdir -p "$cache" "$work/ardour-home"
    ardour_scan()
    {
        HOME="$work/ardour-home" XDG_CACHE_HOME="$cache" DISPLAY=no-display LD_LIBRARY_PATH="$lib" \
            "$lib/$1" -f "$2" >"$work/scanner.log" 2>&1 || { cat "$work/scanner.log"; fail "$1 failed on $2"; }
        grep -q "Found Plugin: .*Quillon" "$work/scanner.log" || { cat "$work/scanner.log"; fail "$1 found no Quillon in $2"; }
    }
    ardour_scan ardour-vst3-scanner "$1"
    grep -lqF "bundle=\"$1\"" "$cache"/ardour7/vst/*.v3i 2>/dev/null &&
        grep -qF 'name="Quillon" vendor="Marrowfield" category="Fx|Delay"' "$cache"/ardour7/vst/*.v3i ||
        fail "Ardour's VST3 cache does not list Quillon in $1"
    ardour_scan ardour-vst-scanner "$2"
    grep -lqF "binary=\"$2\"" "$cache"/ardour7/vst/*.v2i 2>/dev/null &&
        grep -qF 'name="Quillon" creator="Marrowfield"' "$cache"/ardour7/vst/*.v2i ||
        fail "Ardour's VST2 cache does not list Quillon in $2"
    echo "Ardour's scanners find Quillon in $1 and $2"
}
