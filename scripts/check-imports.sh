#!/bin/sh
# Fails when a Windows program imports a DLL that Windows does not ship (a MinGW runtime DLL,
# say): the programs must run from a single file.
set -eu
status=0
for exe in "$@"; do
    case "$(od -An -tx1 -j0 -N2 "$exe" | tr -d ' ')" in 4d5a) ;; *) echo "$exe: not a Windows program"; exit 1 ;; esac
    objdump=x86_64-w64-mingw32-objdump
    dlls=$($objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
    for dll in $dlls; do
        case "$(echo "$dll" | tr 'A-Z' 'a-z')" in
            kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|comctl32.dll|ole32.dll|oleaut32.dll|\
            msvcrt.dll|ntdll.dll|uxtheme.dll|shlwapi.dll|windowscodecs.dll|comdlg32.dll|psapi.dll|version.dll|\
            userenv.dll|wtsapi32.dll|msimg32.dll|dwmapi.dll|api-ms-win-*) ;;
            *) echo "$exe imports $dll, which Windows does not ship"; status=1 ;;
        esac
    done
    echo "$exe: imports $(echo $dlls | tr '\n' ' ')"
done
exit $status
