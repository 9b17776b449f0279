#!/usr/bin/env bash
# Checks the LV2 bundle's Turtle files with sord_validate against the LV2 schemas of lv2-dev. Some
# messages come from JUCE's TTL generator rather than from our settings; those are listed in KNOWN
# (with the plug-in's URI written as <URI>) and accepted. Any other message fails the test, and so
# does a known message that no longer appears (the list must stay true).
#   sord-validate.sh BUNDLE URI KNOWN
set -euo pipefail

bundle=$1
uri=$2
known=$3

# The schema files themselves, not the other bundles that may share /usr/lib/lv2.
mapfile -t schemas < <(dpkg -L lv2-dev | grep '^/usr/lib/lv2/.*\.ttl$' | sort)
((${#schemas[@]} > 0)) || { echo "FAIL: no LV2 schemas found (lv2-dev)" >&2; exit 1; }
mapfile -t ours < <(find "$bundle" -maxdepth 1 -name '*.ttl' | sort)
((${#ours[@]} > 0)) || { echo "FAIL: no Turtle files in $bundle" >&2; exit 1; }

status=0
output=$(sord_validate -l "${schemas[@]}" "${ours[@]}" 2>&1) || status=$?
echo "sord_validate exit status $status; its messages:"
echo "$output"

# Normalise as KNOWN writes the messages: one line each (sord_validate continues some on a line
# that starts with a tab), the plug-in's URI as <URI>, the bundle's path as <BUNDLE>, blank nodes
# (numbered anew on every run) as _:b, and without the closing count.
bundle_uri="file://$(cd "$bundle" && pwd)"
normalised=$(printf '%s\n' "$output" | sed -e ':a' -e 'N' -e '$!ba' -e 's/\n\t/\t/g' |
    sed -e "s|$bundle_uri|<BUNDLE>|g" -e "s|$uri|<URI>|g" -E -e 's/\tb[0-9]+(\t|$)/\t_:b\1/g' |
    grep -v -e '^$' -e '^Found [0-9]* errors' | sort -u || true)
expected=$(grep -v -e '^#' -e '^$' "$known" | sort -u || true)

unexpected=$(comm -23 <(printf '%s\n' "$normalised") <(printf '%s\n' "$expected") | grep -v '^$' || true)
gone=$(comm -13 <(printf '%s\n' "$normalised") <(printf '%s\n' "$expected") | grep -v '^$' || true)

if [[ -n "$unexpected" ]]; then
    echo "FAIL: messages not in $(basename "$known"):" >&2
    echo "$unexpected" >&2
    exit 1
fi
if [[ -n "$gone" ]]; then
    echo "FAIL: known messages that no longer appear (remove them from $(basename "$known")):" >&2
    echo "$gone" >&2
    exit 1
fi
echo "sord_validate: only the known messages of JUCE's TTL generator"
