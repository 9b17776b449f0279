#!/usr/bin/env bash
# Installs Quillon from this folder (the unpacked release archive).
#
#   ./install.sh                 for you alone: ~/.vst3, ~/.lv2, ~/.vst and ~/.local/bin
#   sudo ./install.sh --system   for every user: /usr/local/lib/vst3, lib/lv2, lib/vst and bin
#   ./install.sh --prefix DIR    the same layout under DIR (DIR/lib/vst3, ..., DIR/bin)
#
# The factory presets go into the VST3 and VST2 preset folders, Marrowfield/Quillon in each:
# ~/.vst3/presets and ~/.vst/presets for you, share/vst3/presets and share/vst/presets otherwise.
#
# It says what it copies and which folders it creates, and touches nothing else. A record of both is
# kept (quillon-install.txt, under .local/share/quillon or DIR/share/quillon) so that uninstall.sh
# removes exactly that. Run again, it replaces the copies it installed before.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"
quillon_layout "$@"

created=()
if [[ -f "$record" ]]; then
    # Folders an earlier run created stay in the record, so that uninstall.sh still removes them.
    while IFS=$'\t' read -r kind path; do
        if [[ "$kind" == folder ]]; then created+=("$path"); fi
    done <"$record"
fi

make_folder()
{
    if [[ ! -d "$1" ]]; then
        make_folder "$(dirname "$1")"
        mkdir "$1"
        echo "Created folder $1"
        created+=("$1")
    fi
}

installed=()
for item in "${quillon_items[@]}"; do
    source_path="$here/${item%%:*}"
    target="${item#*:}"
    make_folder "$(dirname "$target")"
    if [[ -e "$target" || -L "$target" ]]; then
        rm -rf "$target"
        echo "Replacing $target"
    fi
    cp -R "$source_path" "$target"
    echo "Installed $target"
    installed+=("$target")
done

make_folder "$(dirname "$record")"
{
    for path in "${created[@]}"; do printf 'folder\t%s\n' "$path"; done
    for path in "${installed[@]}"; do printf 'item\t%s\n' "$path"; done
} >"$record"
echo "Installed the record $record (uninstall.sh reads it)"
