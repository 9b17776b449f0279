#!/usr/bin/env bash
# Measures Quillon's LV2 build in a benchmark host (../shared/tools/lv2bench) at 48 kHz, block 512,
# with the comparison settings: delay 0.5 s, feedback 50 % (each repeat -6 dB), dry = wet.
#   tools/lv2-bench.sh [--build DIR] [--peers] [--pairs N] [--echoes] [extra lv2bench options]
#     --build DIR  the build tree holding the LV2 bundle (default build/release)
#     --peers      also measure Debian's delay plug-ins (tools/install-deps.sh --bench-peers), then
#                  Quillon and mda DubDelay in turn, N times (--pairs, default 5), so that both see
#                  the same machine state; prints each turn's ratio and their median
#     --echoes     list the echoes of an impulse instead of measuring (checks the settings)
# Figures only: nothing here passes or fails on speed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
peers=0
pairs=5
echoes=0
extra=()
while (($#)); do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --peers) peers=1; shift ;;
        --pairs) pairs=$2; shift 2 ;;
        --echoes) echoes=1; shift ;;
        *) extra+=("$1"); shift ;;
    esac
done

lv2bench_dir=${LV2BENCH_DIR:-$(cd .. && pwd)/shared/tools/lv2bench}
bench="$build/lv2bench"
if [[ ! -x "$bench" || "$lv2bench_dir/lv2bench.c" -nt "$bench" ]]; then
    # shellcheck disable=SC2046
    cc -O2 -std=c11 -o "$bench" "$lv2bench_dir/lv2bench.c" $(pkg-config --cflags --libs lilv-0) -lm
fi

bundle_dir="$build/processor/Quillon_artefacts/Release/LV2"
uri=$(sed -n 's/^QUILLON_LV2_URI:[A-Z]*=//p' "$build/CMakeCache.txt")
if [[ ! -d "$bundle_dir/Quillon.lv2" || -z "$uri" ]]; then
    echo "no LV2 build in $build (cmake --build --preset release first)" >&2
    exit 1
fi

# The comparison settings of the peers: delay 0.5 s (Medium mode, DelayTime (0.5 - 0.1) / 0.9),
# feedback gain 0.5 (about -6 dB a repeat; DelayFeedback x 1.1), dry and wet at unity (DryWet 0.5),
# tone filters open, Gain 0 dB. The work per frame is the same at any delay: one write, one
# interpolated read and two filters per channel. A new instance glides from 10 samples to the delay
# for its first seconds (the first of the three repeats); the best repeat is at rest.
settings=(Mode=0.33 DelayTime=0.444444 DelayFeedback=0.454545 DryWet=0.5)

# Only the build tree's bundle: an installed copy of the same URI must not stand in for it.
export LV2_PATH
LV2_PATH=$(cd "$bundle_dir" && pwd)

if ((echoes)); then
    dump=$(mktemp)
    trap 'rm -f "$dump"' EXIT
    "$bench" --rate 48000 --block 512 --seconds 8 --impulse --dump "$dump" "${extra[@]}" "$uri" "${settings[@]}"
    python3 "$lv2bench_dir/echoes.py" "$dump" 48000
    exit 0
fi

line=$("$bench" --rate 48000 --block 512 --seconds 60 --repeat 3 "${extra[@]}" "$uri" "${settings[@]}")
echo "$line" >&2
table=""
if ((peers)); then
    table=$(env -u LV2_PATH LV2BENCH="$(cd "$(dirname "$bench")" && pwd)/lv2bench" "$lv2bench_dir/peers.sh" "${extra[@]}")
    echo "$table"
fi
echo "$line" | awk '
function val(key,   i) { for (i = 1; i <= NF; i++) if (index($i, key "=") == 1) return substr($i, length(key) + 2); return "" }
{
    ns = val("ns_per_frame"); fl = val("floor_ns_per_frame")
    printf "%-22s %10s %10s %9s %8.1f %7s %4s  %s\n", "Quillon", val("xrt"), ns, fl, (fl > 0 ? ns / fl : 0), val("spread"), val("instances"), val("uri")
}'

# The comparison that matters: Quillon against mda DubDelay, the fastest comparable delay, measured
# in this same run (a ratio at or below 1.0 means Quillon costs no more per frame).
if ((peers)); then
    ours=$(echo "$line" | tr ' ' '\n' | sed -n 's/^ns_per_frame=//p')
    dub=$(echo "$table" | awk '$1 == "mda-DubDelay" { print $3 }')
    if [[ -n "$ours" && -n "$dub" ]]; then
        awk -v q="$ours" -v d="$dub" 'BEGIN { printf "Quillon / mda DubDelay: %.3f (%s ns against %s ns per stereo frame)\n", q / d, q, d }'
    fi

    # The same two again, in turn, so that each pair of figures sees the same machine state.
    dub_entry=$(grep '^mda-DubDelay|' "$lv2bench_dir/peers.sh" || true)
    dub_uri=$(echo "$dub_entry" | cut -d'|' -f2)
    read -r -a dub_settings <<<"$(echo "$dub_entry" | cut -d'|' -f3)"
    if [[ -n "$dub_uri" ]] && ((pairs > 0)); then
        echo "# Quillon and mda DubDelay in turn ($pairs pairs, each 60 s of audio, best of 3), loadavg before: $(cut -d' ' -f1-3 /proc/loadavg)"
        ratios=()
        for ((k = 1; k <= pairs; k++)); do
            q=$("$bench" --rate 48000 --block 512 --seconds 60 --repeat 3 "${extra[@]}" "$uri" "${settings[@]}" |
                tr ' ' '\n' | sed -n 's/^ns_per_frame=//p')
            d=$(env -u LV2_PATH "$bench" --rate 48000 --block 512 --seconds 60 --repeat 3 "${extra[@]}" "$dub_uri" "${dub_settings[@]}" |
                tr ' ' '\n' | sed -n 's/^ns_per_frame=//p')
            r=$(awk -v q="$q" -v d="$d" 'BEGIN { printf "%.3f", q / d }')
            ratios+=("$r")
            echo "pair $k: Quillon $q ns, mda DubDelay $d ns per stereo frame: ratio $r"
        done
        median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
        echo "Quillon / mda DubDelay, median of $pairs pairs measured in turn: $median (loadavg after: $(cut -d' ' -f1-3 /proc/loadavg))"
    fi
fi
