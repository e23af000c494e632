#!/bin/bash
# Builds the x86-64 program and starts it under Wine, in a prefix inside the build tree (never the
# user's own). Without $DISPLAY it runs on a virtual display, leaves build/screenshot.png and ends.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target vorlisk

export WINEPREFIX=$root/build/win64/run-prefix
source "$root/scripts/prepare-prefix.sh"
XVFB_PID=
cleanup() {
    [ -z "$XVFB_PID" ] || end_gui_session
}
trap cleanup EXIT
# Called in a condition: inside, a step that may fail (no server to end yet) does not end the script.
if [ -z "${DISPLAY:-}" ]; then
    start_gui_session --keep-prefix || { echo "no virtual display or no Wine prefix" >&2; exit 1; }
else
    prepare_prefix || { echo "the Wine prefix could not be prepared" >&2; exit 1; }
fi
# The program keeps Settings.ini beside itself: give it a folder of its own in the prefix.
folder=$WINEPREFIX/drive_c/Vorlisk
mkdir -p "$folder"
cp -f build/win64/vorlisk.exe "$folder/"

if [ -z "$XVFB_PID" ]; then
    cd "$folder" && exec "$WINE64" vorlisk.exe
fi

(cd "$folder" && "$WINE64" vorlisk.exe </dev/null >/dev/null 2>&1 &)
for _ in $(seq 1 100); do
    sleep 0.2
    xwininfo -root -tree 2>/dev/null | grep -q '"Vorlisk V1.5"' && break
done
sleep 2  # let it paint
import -window root "$root/build/screenshot.png"
echo "No display: ran on a virtual one; screenshot in build/screenshot.png"
