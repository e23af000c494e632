#!/bin/bash
# CTest's emulator for the Windows build: runs one program under wine64 in a throwaway prefix
# inside the build tree (VORLISK_WINEPREFIX overrides it), never in the user's own prefix.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/prepare-prefix.sh"
if [ -n "${VORLISK_WINEPREFIX:-}" ]; then
    WINEPREFIX=$VORLISK_WINEPREFIX
elif tree=$(build_tree_of "$1"); then
    WINEPREFIX=$tree/wineprefix
else
    echo "wine-run.sh: $1 is not inside a build tree; set VORLISK_WINEPREFIX" >&2
    exit 125
fi
export WINEPREFIX
wine_prefix_ready
exec "$WINE64" "$@"
