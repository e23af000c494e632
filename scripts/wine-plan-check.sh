#!/bin/bash
# Runs the Windows vorlisk-cli plan under Wine for the golden command lines and compares its bytes
# with the golden transcripts and, when given, with the native build's output.
# usage: wine-plan-check.sh VORLISK-CLI.EXE GOLDEN-DIR [NATIVE-VORLISK-CLI]
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 golden=$2 native=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
machine=(--select CheckBox8,CheckBox35,CheckBox114,CheckBox130 --os x86
         --running 'C:\Windows\SystemApps\Microsoft.Windows.Cortana_cw5n1h2txyewy\SearchUI.exe'
         --existing-key 'HKCU\SOFTWARE\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppContainer\Storage\microsoft.microsoftedge_8wekyb3d8bbwe\MicrosoftEdge\Main'
         --windows-dir 'D:\Windows')
failed=0
check() {
    local name=$1; shift
    if ! "$here/wine-run.sh" "$exe" plan "$@" >"$work/$name.wine" </dev/null; then
        echo "FAIL $name: the Windows build exited with an error"; failed=1; return
    fi
    if [ -f "$golden/$name.txt" ] && ! cmp -s "$work/$name.wine" "$golden/$name.txt"; then
        echo "FAIL $name: differs from $golden/$name.txt"; diff "$golden/$name.txt" "$work/$name.wine" | head -5; failed=1
    fi
    if [ -n "$native" ] && [ -x "$native" ]; then
        "$native" plan "$@" >"$work/$name.native" </dev/null
        if ! cmp -s "$work/$name.wine" "$work/$name.native"; then
            echo "FAIL $name: differs from the native build"; diff "$work/$name.native" "$work/$name.wine" | head -5; failed=1
        fi
    fi
    echo "checked $name"
}
check tracking_apply_x64
check tracking_undo_x64 --undo
check tracking_apply_x86 --os x86
check tracking_undo_x86 --undo --os x86
check all_apply_x64 --select all
check all_undo_x64 --undo --select all
check machine_apply_x86 "${machine[@]}"
check machine_undo_x86 --undo "${machine[@]}"
exit $failed
