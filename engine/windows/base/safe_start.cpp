#include "engine/windows/base/safe_start.h"

#include <windows.h>

#include "engine/windows/base/proc_address.h"
#include "engine/windows/system/system_actions.h"

namespace vorlisk {

void SafeStart() {
    EnableAllPrivileges();

    // Only the System folder for DLLs loaded by name, never the program's own folder.
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    if (const auto setDefault = ProcAddress<SetDefaultDirectories>(Kernel32(), "SetDefaultDllDirectories"))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");  // also drops the current folder from the legacy search order

    // cmd.exe looks in the current folder before PATH: make that the System folder.
    if (const std::wstring systemDir = GetSystemDir(); !systemDir.empty()) SetCurrentDirectoryW(systemDir.c_str());
}

}  // namespace vorlisk
