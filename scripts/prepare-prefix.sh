# The one preparation of a throwaway Wine prefix, for the tests, the checks, scripts/run.sh and the
# bench. Sourced by bash with WINEPREFIX set; brings scripts/wine-env.sh along.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

# Creates the prefix on first use; a lock keeps parallel tests from creating it twice.
wine_prefix_ready() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$WINE64" wineboot --init </dev/null >/dev/null 2>&1
            "$WINESERVER" -w </dev/null >/dev/null 2>&1
        fi
    ) 9>"$WINEPREFIX.lock"
}

# Keeps the prefix's wineserver running and warm: each program then starts in a tenth of a second,
# and no Wine service started later holds the caller's output pipe. It lingers SECONDS (default 600)
# after the last program ends, so that one left behind by an interrupted run goes away by itself.
warm_server() {
    "$WINESERVER" -p"${1:-600}" </dev/null >/dev/null 2>&1
    "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1
}

# Ends the prefix's wineserver and every program running in it.
end_server() {
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true  # none running is fine
}

# A prefix made anew for a check of its own: any server of it ended, the folder removed and created
# again, the server warm for a minute after each program (the check ends it when it is done).
fresh_prefix() {
    end_server
    rm -rf "$WINEPREFIX"
    wine_prefix_ready
    warm_server 60
}

# Makes the prefix right for the window: Tahoma with a Chinese fallback (Latin and Chinese in one
# font), and Wine drawing its own title bars so that X and Win32 coordinates agree without a window
# manager. Creates the prefix first if needed.
prepare_prefix() {
    wine_prefix_ready
    warm_server
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    mkdir -p "$fonts"
    cp -f /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf /usr/share/wine/fonts/marlett.ttf "$fonts/"
    local face
    for face in Tahoma 'Tahoma Bold'; do
        "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
            /t REG_MULTI_SZ /d 'DroidSansFallbackFull.ttf,Droid Sans Fallback' /f </dev/null >/dev/null 2>&1
    done
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
}

# start_xvfb [SCREEN]: starts Xvfb (screen WIDTHxHEIGHTxDEPTH, default 1024x768x24) on a display
# that the X server itself finds free (no race with other runs picking numbers); sets DISPLAY and
# XVFB_PID.
start_xvfb() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$numberFile" </dev/null >/dev/null 2>&1 &
    XVFB_PID=$!
    local n
    for n in $(seq 1 100); do
        [ -s "$numberFile" ] && break
        sleep 0.1
    done
    local display
    display=$(head -n1 "$numberFile")
    rm -f "$numberFile"
    if [ -z "$display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$display"
}

# start_gui_session [--keep-prefix] [--screen SCREEN]: a session for the window on a display of its
# own. Any server of the prefix is ended and the prefix made anew (unless --keep-prefix); the display
# starts first (Wine's desktop process, started with the prefix, keeps the display it met), then the
# prefix is prepared and the server warmed. end_gui_session undoes it; set it as the EXIT trap.
start_gui_session() {
    local keep=0 screen=
    while [ $# -gt 0 ]; do
        case $1 in
        --keep-prefix) keep=1 ;;
        --screen) screen=$2; shift ;;
        *) echo "start_gui_session: unknown option $1" >&2; return 2 ;;
        esac
        shift
    done
    XVFB_PID=
    end_server
    [ $keep -eq 1 ] || rm -rf "$WINEPREFIX"
    start_xvfb ${screen:+"$screen"} || return 1
    prepare_prefix
}

end_gui_session() {
    end_server
    [ -z "${XVFB_PID:-}" ] || kill "$XVFB_PID" 2>/dev/null
    return 0
}
