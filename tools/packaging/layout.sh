# Where install.sh puts each part of the release archive, and where uninstall.sh finds it; read by
# both. quillon_layout [--system | --prefix DIR] sets:
#   quillon_items  "path in this folder:installed path" for each module and program
#   record         the file listing what install.sh created
quillon_layout()
{
    local root="" vst3 lv2 vst bin data vst3_presets vst_presets
    case "${1:-}" in
        "") ;;
        --system) root=/usr/local ;;
        --prefix)
            root="${2:?--prefix needs a folder}"
            if [[ "$root" != /* ]]; then root="$PWD/$root"; fi ;;
        *)
            echo "usage: $0 [--system | --prefix DIR]" >&2
            exit 2 ;;
    esac

    if [[ -z "$root" ]]; then
        : "${HOME:?HOME is not set}"
        vst3="$HOME/.vst3" lv2="$HOME/.lv2" vst="$HOME/.vst" bin="$HOME/.local/bin" data="$HOME/.local/share"
        vst3_presets="$HOME/.vst3/presets" vst_presets="$HOME/.vst/presets"
    else
        vst3="$root/lib/vst3" lv2="$root/lib/lv2" vst="$root/lib/vst" bin="$root/bin" data="$root/share"
        vst3_presets="$root/share/vst3/presets" vst_presets="$root/share/vst/presets"
    fi
    quillon_items=(
        "vst3/Quillon.vst3:$vst3/Quillon.vst3"
        "lv2/Quillon.lv2:$lv2/Quillon.lv2"
        "vst/Quillon.so:$vst/Quillon.so"
        "bin/Quillon:$bin/Quillon"
        "bin/quillon-render:$bin/quillon-render"
        "presets/vst3/Quillon:$vst3_presets/Marrowfield/Quillon"
        "presets/vst/Quillon:$vst_presets/Marrowfield/Quillon"
    )
    record="$data/quillon/quillon-install.txt"
}
