#!/bin/bash
# Runs one GUI test program under Wine in a fresh prefix of its own (WORK/wineprefix, prepared for
# the window: fonts, Wine's own title bars) on an Xvfb display of its own, once the prefix's desktop
# shell answers (gui_desktop_holder.exe, beside the program, waits for it). With --screenshots the
# program, a driver of the real vorlisk.exe, then shows the window in each language, and a
# screenshot of each is left in WORK. --dpi N sets the prefix's dpi (HKCU\Control Panel\Desktop
# LogPixels) before anything runs in it; --screen WxHxD the display's size (default 1024x768x24).
# Usage: run-gui-tests.sh [--screenshots] [--dpi N] [--screen WxHxD] PROGRAM WORK
set -u
screenshots=0 dpi= screen=
while [ $# -gt 0 ]; do
    case $1 in
    --screenshots) screenshots=1 ;;
    --dpi) dpi=$2; shift ;;
    --screen) screen=$2; shift ;;
    *) break ;;
    esac
    shift
done
program=${1:?program} work=${2:?work folder}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=$work/wineprefix
# One time zone for the session, half an hour off UTC and without summer time, so that the tests know
# what local time a program shows. Wine takes the zone from the Unix TZ of each process, which a
# Wine process hands on to those it starts: a test cannot set it for the program it starts.
export TZ=IST-5:30
source "$here/../../scripts/prepare-prefix.sh"

mkdir -p "$work"
holder_pid=
stop() {
    [ -z "$holder_pid" ] || kill "$holder_pid" 2>/dev/null
    end_gui_session
}
trap stop EXIT
start_gui_session ${screen:+--screen "$screen"} || { echo "no X display" >&2; exit 1; }
if [ -n "$dpi" ]; then
    # Read by Wine's processes as they start: the server is ended so that none started before keeps 96.
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1 ||
        { echo "cannot set the prefix's dpi" >&2; exit 1; }
    end_server
    warm_server
fi

# Wine's desktop process registers the desktop shell a moment after it starts, ends a few seconds
# after the last program, and gives up for good when its start takes over ten seconds. The holder
# waits until the shell answers and then keeps it for the session; should it not answer, the
# prefix's programs are ended and the holder starts it once more.
holder=$(dirname "$program")/gui_desktop_holder.exe
desktop_shell_answers() {
    "$WINE64" "$holder" </dev/null >"$work/desktop-shell.txt" 2>&1 &
    holder_pid=$!
    local i
    for i in $(seq 1 2400); do  # the holder gives up within about 70 s; this bound only guards a hang
        grep -q "desktop shell answers" "$work/desktop-shell.txt" && return 0
        kill -0 "$holder_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill "$holder_pid" 2>/dev/null
    wait "$holder_pid" 2>/dev/null
    holder_pid=
    return 1
}
if ! desktop_shell_answers; then
    end_server
    warm_server
    desktop_shell_answers || { echo "the desktop shell does not answer" >&2; exit 1; }
fi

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
