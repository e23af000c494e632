#!/bin/bash
# Runs the GUI tests: the real vorlisk.exe in a throwaway prefix of its own, on a virtual display of
# its own, driven from outside by gui_tests.exe. Leaves a screenshot of the window in WORK, in each
# language.
# Usage: run-gui-tests.sh DRIVER WORK
set -u
driver=$1
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/wine-env.sh"
source "$here/prepare-prefix.sh"
export WINEPREFIX=$work/wineprefix

trap end_gui_session EXIT
start_gui_session || exit 1

"$WINE64" "$driver" </dev/null
status=$?

# The window as a user sees it, kept as an artefact of the run.
if "$WINE64" "$driver" --show </dev/null; then
    import -window root "$work/screenshot.png" && echo "screenshot: $work/screenshot.png"
    "$WINE64" "$driver" --close </dev/null
fi
if "$WINE64" "$driver" --show-english </dev/null; then
    import -window root "$work/screenshot-en.png" && echo "screenshot: $work/screenshot-en.png"
    "$WINE64" "$driver" --close </dev/null
fi
exit $status
