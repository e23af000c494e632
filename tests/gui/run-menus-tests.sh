#!/bin/bash
# Runs one menus test program under Wine in a fresh prefix of its own (prepared as for the GUI
# tests: fonts, Wine's own title bars) on an Xvfb display of its own.
# Usage: run-menus-tests.sh PROGRAM WORK
set -u
program=$1
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/wine-env.sh"
source "$here/prepare-prefix.sh"
export WINEPREFIX=$work/wineprefix

mkdir -p "$work"
trap end_gui_session EXIT
start_gui_session || { echo "no X display" >&2; exit 1; }
"$WINE64" "$program" </dev/null
