#include "engine/windows/safe_start.h"

#include <windows.h>

#include "engine/windows/proc_address.h"
#include "engine/windows/system_actions.h"

namespace vorlisk {

void SafeStart() {
    EnableAllPrivileges();

    // Only the System folder for DLLs loaded by name, never the program's own folder.
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    const std::wstring systemDir = GetSystemDir();
    const HMODULE kernel32 =
        systemDir.empty() ? nullptr : GetModuleHandleW((systemDir + L"\\kernel32.dll").c_str());
    if (const auto setDefault = ProcAddress<SetDefaultDirectories>(kernel32, "SetDefaultDllDirectories"))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");  // also drops the current folder from the legacy search order

    // cmd.exe looks in the current folder before PATH: make that the System folder.
    if (!systemDir.empty()) SetCurrentDirectoryW(systemDir.c_str());
}

}  // namespace vorlisk
