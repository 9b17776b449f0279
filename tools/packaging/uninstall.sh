#!/usr/bin/env bash
# Removes what install.sh installed, given the same choice of place:
#
#   ./uninstall.sh                 for you alone (~/.vst3, ~/.lv2, ~/.vst, ~/.local/bin, and the
#                                  presets in ~/.vst3/presets and ~/.vst/presets)
#   sudo ./uninstall.sh --system   for every user (/usr/local)
#   ./uninstall.sh --prefix DIR
#
# It reads install.sh's record and removes the copies listed there, the record, and the folders
# install.sh created if they are empty now; it says what it removes and touches nothing else.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"
quillon_layout "$@"

if [[ ! -f "$record" ]]; then
    echo "No Quillon installed here: $record is missing." >&2
    exit 1
fi

folders=()
while IFS=$'\t' read -r kind path; do
    case "$kind" in
        item)
            if [[ -e "$path" || -L "$path" ]]; then
                rm -rf -- "$path"
                echo "Removed $path"
            else
                echo "Already gone: $path"
            fi ;;
        folder) folders+=("$path") ;;
    esac
done <"$record"

rm -f -- "$record"
echo "Removed $record"

# Innermost first: install.sh created them outermost first.
for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    folder=${folders[i]}
    if [[ -d "$folder" ]]; then
        if rmdir -- "$folder" 2>/dev/null; then
            echo "Removed folder $folder"
        else
            echo "Kept folder $folder (it holds other files now)"
        fi
    fi
done
