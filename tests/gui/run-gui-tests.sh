#!/bin/bash
# Runs one GUI test program under Wine in a fresh prefix of its own (WORK/wineprefix, prepared for
# the window: fonts, Wine's own title bars) on an Xvfb display of its own. With --screenshots the
# program, a driver of the real vorlisk.exe, then shows the window in each language, and a
# screenshot of each is left in WORK.
# Usage: run-gui-tests.sh [--screenshots] PROGRAM WORK
set -u
screenshots=0
if [ "${1:-}" = --screenshots ]; then
    screenshots=1
    shift
fi
program=${1:?program} work=${2:?work folder}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=$work/wineprefix
source "$here/../../scripts/prepare-prefix.sh"

mkdir -p "$work"
trap end_gui_session EXIT
start_gui_session || { echo "no X display" >&2; exit 1; }

"$WINE64" "$program" </dev/null
status=$?
[ $screenshots -eq 1 ] || exit $status

# The window as a user sees it, kept as an artefact of the run.
shot() {  # SHOW-OPTION FILE
    "$WINE64" "$program" "$1" </dev/null || return 0
    import -window root "$work/$2" && echo "screenshot: $work/$2"
    "$WINE64" "$program" --close </dev/null
}
shot --show screenshot.png
shot --show-english screenshot-en.png
exit $status
