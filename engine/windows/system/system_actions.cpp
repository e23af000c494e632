#include "engine/windows/system/system_actions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/model/start_decision.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/proc_address.h"

namespace vorlisk {

namespace {

constexpr UINT kPathBuffer = 261;

std::wstring FolderFrom(UINT (WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[kPathBuffer] = {};
    const UINT length = query(buffer, kPathBuffer);
    // 0 is failure; a length beyond the buffer means it did not fit and nothing was written.
    if (length == 0 || length >= kPathBuffer) return {};
    return std::wstring(buffer, length);
}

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

bool Is64BitOs() {
    using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    using NativeSystemInfo = void(WINAPI*)(LPSYSTEM_INFO);
    const HMODULE kernel32 = Kernel32();

    MachineAnswers answers;
    if (const auto query = ProcAddress<IsWow64Process2Function>(kernel32, "IsWow64Process2")) {
        USHORT processMachine = 0, nativeMachine = 0;
        if (query(GetCurrentProcess(), &processMachine, &nativeMachine)) answers.wow64NativeMachine = nativeMachine;
    }
    if (const auto query = ProcAddress<IsWow64ProcessFunction>(kernel32, "IsWow64Process")) {
        BOOL wow64 = FALSE;
        if (query(GetCurrentProcess(), &wow64)) answers.isWow64Process = wow64 != FALSE;
    }
    SYSTEM_INFO info;
    if (const auto native = ProcAddress<NativeSystemInfo>(kernel32, "GetNativeSystemInfo")) {
        std::memset(&info, 0, sizeof info);
        native(&info);
        answers.nativeArchitecture = info.wProcessorArchitecture;
    }
    std::memset(&info, 0, sizeof info);
    GetSystemInfo(&info);
    answers.systemInfoArchitecture = info.wProcessorArchitecture;
    return Is64BitMachine(answers);
}

std::wstring GetWindowsDir() { return FolderFrom(&GetWindowsDirectoryW); }

std::wstring GetSystemDir() { return FolderFrom(&GetSystemDirectoryW); }

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // truncated: a long path
    }
    const auto end = path.find_last_of(L"\\:");
    return end == std::wstring::npos ? std::wstring{} : path.substr(0, end + 1);
}

HMODULE Kernel32() {
    const std::wstring systemDir = GetSystemDir();
    const HMODULE byPath = systemDir.empty() ? nullptr : GetModuleHandleW((systemDir + L"\\kernel32.dll").c_str());
    return byPath ? byPath : GetModuleHandleW(L"kernel32.dll");
}

std::optional<bool> IsElevated() {
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return std::nullopt;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    if (!GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size)) return std::nullopt;
    return elevation.TokenIsElevated != 0;
}

bool ExitWindows(unsigned flags) { return ExitWindowsEx(flags, 0) != FALSE; }

}  // namespace vorlisk
