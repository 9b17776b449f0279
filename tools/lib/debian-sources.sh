# Fetching Debian's own source packages, for the libraries the project builds itself (sourced by
# tools/mingw-deps.sh and tools/linux-deps.sh). Needs root or sudo only to add a deb-src entry once.

quillon_sudo=()
if [[ $(id -u) -ne 0 ]]; then quillon_sudo=(sudo); fi

# apt-get source needs deb-src entries: mirror the configured deb ones once, in a file of our own.
quillon_enable_deb_src()
{
    if [[ -n "$(apt-cache showsrc libpng1.6 2>/dev/null)" ]]; then
        return
    fi
    local src_list=/etc/apt/sources.list.d/quillon-deb-src.sources
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ -e "$f" && "$f" != "$src_list" ]] || continue
            # Every enabled stanza of type deb becomes the same stanza of type deb-src.
            awk 'BEGIN { RS = ""; ORS = "\n\n" }
                 /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ && !/(^|\n)Enabled: *no/ {
                     sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
        done
    } | "${quillon_sudo[@]}" tee "$src_list.tmp" >/dev/null
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list \
            | "${quillon_sudo[@]}" tee /etc/apt/sources.list.d/quillon-deb-src.list >/dev/null
    fi
    "${quillon_sudo[@]}" mv "$src_list.tmp" "$src_list"
    "${quillon_sudo[@]}" apt-get update -qq
}

# The .dsc names of the versions apt would prefer now, on one line: part of a cache's stamp.
quillon_source_versions()
{
    apt-get source --print-uris -qq "$@" | grep -o "[^/']*\.dsc'" | tr -d "'" | tr '\n' ' '
}

# Fetches and unpacks each source package into the current folder. Where the preferred version
# cannot be fetched (a mirror without the security archive's sources, for instance), the release's
# own version is taken instead.
quillon_fetch_sources()
{
    local codename pkg dsc
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for pkg in "$@"; do
        apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 \
            || apt-get source -qq --download-only "$pkg/$codename" >/dev/null
    done
    # (apt has checked the files against the signed source index; dpkg-source's own signature check
    # would need the uploaders' keys.)
    for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null; done
}

# The unpacked source folder of a package fetched above.
quillon_source_dir()
{
    find . -maxdepth 1 -type d -name "$1-*" | head -n1
}
