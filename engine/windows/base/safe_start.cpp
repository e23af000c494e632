#include "engine/windows/base/safe_start.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "engine/windows/base/handle.h"
#include "engine/windows/base/proc_address.h"
#include "engine/windows/base/system_facts.h"

namespace vorlisk {

namespace {

// The privilege numbers, 0 to 255 in ascending order, that the process token holds; every number
// when the token cannot be asked. Numbers the token lacks would only fail, and under Wine each of
// the 256 calls costs enough to be felt at start.
std::vector<ULONG> PrivilegeNumbersToEnable() {
    std::vector<ULONG> numbers;
    if (Handle token; OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) {
        DWORD size = 0;
        GetTokenInformation(token.Get(), TokenPrivileges, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (size && GetTokenInformation(token.Get(), TokenPrivileges, buffer.data(), size, &size)) {
            const auto* held = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
            for (DWORD i = 0; i < held->PrivilegeCount; ++i) {
                const LUID luid = held->Privileges[i].Luid;
                if (luid.HighPart == 0 && luid.LowPart <= 255) numbers.push_back(luid.LowPart);
            }
            std::sort(numbers.begin(), numbers.end());
        }
    }
    if (numbers.empty())
        for (ULONG privilege = 0; privilege <= 255; ++privilege) numbers.push_back(privilege);
    return numbers;
}

}  // namespace

void EnableAllPrivileges() {
    using AdjustPrivilege = LONG(NTAPI*)(ULONG privilege, BOOLEAN enable, BOOLEAN currentThread, PBOOLEAN wasEnabled);
    // ntdll is mapped into every process: GetModuleHandle never searches the disk for it.
    const auto adjust = ProcAddress<AdjustPrivilege>(GetModuleHandleW(L"ntdll.dll"), "RtlAdjustPrivilege");
    if (!adjust) return;
    for (ULONG privilege : PrivilegeNumbersToEnable()) {
        BOOLEAN wasEnabled = FALSE;
        adjust(privilege, TRUE, FALSE, &wasEnabled);  // process-wide; a failure is skipped
    }
}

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
