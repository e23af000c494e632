# Sourced with WINEPREFIX set and scripts/wine-env.sh sourced: creates the prefix and makes it
# right for the window: Tahoma with a Chinese fallback (Latin and Chinese in one font), and Wine
# drawing its own title bars so that X and Win32 coordinates agree without a window manager.
prepare_prefix() {
    wine_prefix_ready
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

# Starts Xvfb on a display that the X server itself finds free (no race with other test runs
# picking numbers), and sets DISPLAY and XVFB_PID.
start_xvfb() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" </dev/null >/dev/null 2>&1 &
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

# A fresh session for a GUI test: any server of this prefix ended, the prefix made anew, the display
# started first (Wine's desktop process, started with the prefix, keeps the display it met), then
# the prefix prepared and the server warmed. end_gui_session undoes it; set it as the EXIT trap.
start_gui_session() {
    XVFB_PID=
    "$WINESERVER" -k </dev/null >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
    start_xvfb || return 1
    prepare_prefix
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1
}

end_gui_session() {
    "$WINESERVER" -k </dev/null >/dev/null 2>&1
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    return 0
}
