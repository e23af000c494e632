/*
 * Answers questions about this process and this Windows through Win32 calls: the Windows and
 * System folders (through one fixed-buffer helper), the hosts path built on the System folder, the
 * executable's folder, kernel32 among the modules already mapped, the token's elevation and the
 * system's bitness. Is64BitOs puts whatever each kernel32 query can report into MachineAnswers and
 * leaves the verdict to Is64BitMachine. When this Windows lacks a query, ProcAddress returns null
 * and that answer keeps its default.
 */
#include "engine/windows/base/system_facts.h"

#include <cstring>

#include "engine/model/start_decision.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/proc_address.h"

namespace vorlisk {

namespace {

// MAX_PATH (260) characters plus the terminating null.
constexpr UINT kPathBuffer = 261;

std::wstring FolderFrom(UINT (WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[kPathBuffer] = {};
    const UINT length = query(buffer, kPathBuffer);
    // 0 is failure; a length beyond the buffer means it did not fit and nothing was written.
    if (length == 0 || length >= kPathBuffer) return {};
    return std::wstring(buffer, length);
}

}  // namespace

bool Is64BitOs() {
    using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    using NativeSystemInfo = void(WINAPI*)(LPSYSTEM_INFO);
    const HMODULE kernel32 = Kernel32();

    MachineAnswers answers;
    // Looked up by name so that the program still starts where kernel32 lacks the function; the
    // two lookups below are optional in the same way.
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
        // Zeroed first, so that any field the call leaves untouched reads as zero.
        std::memset(&info, 0, sizeof info);
        native(&info);
        answers.nativeArchitecture = info.wProcessorArchitecture;
    }
    std::memset(&info, 0, sizeof info);
    // GetSystemInfo is linked directly and called in every case, so this answer is always filled.
    GetSystemInfo(&info);
    answers.systemInfoArchitecture = info.wProcessorArchitecture;
    return Is64BitMachine(answers);
}

std::wstring GetWindowsDir() { return FolderFrom(&GetWindowsDirectoryW); }

std::wstring GetSystemDir() { return FolderFrom(&GetSystemDirectoryW); }

std::wstring HostsFilePath() { return GetSystemDir() + L"\\drivers\\etc\\hosts"; }

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW signals truncation by returning a length equal to the buffer size.
        // The buffer then doubles (260 to 520 and so on) until the path fits.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // truncated: a long path
    }
    // For example, C:\Tools\v.exe yields C:\Tools\. The colon covers a drive-relative path such as
    // C:v.exe, which yields C:.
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

}  // namespace vorlisk
