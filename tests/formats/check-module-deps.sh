#!/usr/bin/env bash
# Checks what a built Linux module needs from the machine it is loaded on: its NEEDED libraries must
# be glibc's or named in ALLOWED, nothing may need a versioned symbol of any other library (no
# libstdc++, libgcc_s or codec library versions) and no glibc symbol newer than GLIBC_MAX.
#   check-module-deps.sh GLIBC_MAX MODULE [ALLOWED_LIBRARY...]
set -euo pipefail
max=$1
module=$2
shift 2
allowed=(libc.so.6 libm.so.6 ld-linux-x86-64.so.2 "$@")
status=0

needed=$(readelf -d --wide "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
echo "NEEDED: $(echo $needed)"
for lib in $needed; do
    if [[ " ${allowed[*]} " != *" $lib "* ]]; then
        echo "FAIL: needs $lib"
        status=1
    fi
done

# The version-needs section: "File: libc.so.6" lines, each followed by its "Name: GLIBC_2.x" lines.
while read -r file name; do
    case "$name" in
        GLIBC_PRIVATE)
            echo "FAIL: $file $name"; status=1 ;;
        GLIBC_[0-9]*)
            version=${name#GLIBC_}
            if [[ "$(printf '%s\n%s\n' "$version" "$max" | sort -V | tail -n1)" != "$max" ]]; then
                echo "FAIL: $file $name is newer than GLIBC_$max"
                status=1
            fi ;;
        *)
            # Versions of an allowed library (ALSA's, say) are that library's own affair.
            if [[ " $* " != *" $file "* ]]; then
                echo "FAIL: $file $name (a version outside glibc's)"
                status=1
            fi ;;
    esac
done < <(readelf -V --wide "$module" | awk '/File: / { file = $5 } /Name: / && file != "" { print file, $3 }' |
    sort -u)

newest=$(readelf -V --wide "$module" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n1)
echo "newest glibc version needed: ${newest:-none}"
exit $status
