#!/bin/sh
# Fails when one external symbol is defined in two object files of the engine
# library. The linker takes whichever archive member it meets first, so a
# second definition (a placeholder left behind when the real function landed,
# a function written twice) would otherwise go unnoticed.
#
# Usage: one_definition.sh NM LIBRARY (run by CTest as engine_one_definition)
nm_tool=$1
library=$2
if [ -z "$nm_tool" ] || [ ! -f "$library" ]; then
    echo "usage: $0 NM LIBRARY (library \"$library\" not found)" >&2
    exit 2
fi

# nm -A prints "library:member:address type name". Only strong definitions
# count: code (T), data (D, G), constants (R), zero-filled data (B, S).
# Weak and unique symbols (inline functions, templates) may appear in many
# members by design.
listing=$("$nm_tool" -A -g --defined-only "$library") || {
    echo "nm failed on $library" >&2
    exit 2
}
defined=$(printf '%s\n' "$listing" | awk '$(NF-1) ~ /^[TDGRBS]$/ { n = split($1, part, ":"); print $NF, part[n-1] }')
if [ -z "$defined" ]; then
    echo "no definitions found in $library" >&2
    exit 2
fi
echo "$(printf '%s\n' "$defined" | wc -l) external definitions in $library"

twice=$(printf '%s\n' "$defined" | sort | awk '
    $1 == last { members = members " " $2; count++; next }
    { if (count > 1) print last ":" members; last = $1; members = $2; count = 1 }
    END { if (count > 1) print last ":" members }')
if [ -n "$twice" ]; then
    echo "Symbols defined in more than one object file:"
    printf '%s\n' "$twice" | while IFS= read -r line; do
        symbol=${line%%:*}
        echo "  $(echo "$symbol" | c++filt 2>/dev/null || echo "$symbol"):${line#*:}"
    done
    exit 1
fi
echo "every external symbol has one definition"
