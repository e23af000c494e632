/*
 * Finds, lists and ends running processes through PSAPI, which is loaded once from the System
 * folder. ForEachProcess takes up to 1024 process ids, opens each, reads its image path and passes
 * the id and path to a visitor. KillProcessByName terminates the processes whose file name
 * matches. ListProcesses and FindRunningImagePath normalise each path with the process_paths
 * rules, fed by SystemQueries with this machine's Windows folder, environment and drive devices.
 * ShellRunAs starts a program through the shell's elevation verb.
 */
#include "engine/windows/system/processes.h"

#include <shellapi.h>

#include <optional>

#include "engine/base/file_mask.h"
#include "engine/model/process_paths.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/proc_address.h"
#include "engine/windows/base/system_facts.h"

namespace vorlisk {

namespace {

// EnumProcesses fills at most this many ids; processes beyond them are not visited.
constexpr DWORD kMaxProcesses = 1024;
constexpr DWORD kImagePathChars = 260;

struct ProcessStatusLibrary {
    using EnumProcessesFn = BOOL(WINAPI*)(DWORD* ids, DWORD bytes, DWORD* bytesReturned);
    using ModuleFileNameFn = DWORD(WINAPI*)(HANDLE process, HMODULE module, LPWSTR name, DWORD chars);
    EnumProcessesFn enumProcesses = nullptr;
    ModuleFileNameFn moduleFileName = nullptr;
};

// Loaded once and kept. By full path from the System folder: the program runs elevated, often
// from a downloads folder that may hold a planted PSAPI.dll.
const ProcessStatusLibrary& ProcessStatus() {
    // Built once, with thread-safe static initialisation. A failed load is kept too: both pointers
    // then stay null for the program's life.
    static const ProcessStatusLibrary library = [] {
        ProcessStatusLibrary found;
        const std::wstring systemDir = GetSystemDir();
        if (systemDir.empty()) return found;
        const HMODULE module = LoadLibraryExW((systemDir + L"\\PSAPI.dll").c_str(), nullptr, 0);
        const auto enumProcesses = ProcAddress<ProcessStatusLibrary::EnumProcessesFn>(module, "EnumProcesses");
        const auto moduleFileName = ProcAddress<ProcessStatusLibrary::ModuleFileNameFn>(module, "GetModuleFileNameExW");
        // Both are set or neither is, so callers test only enumProcesses.
        if (enumProcesses && moduleFileName) {
            found.enumProcesses = enumProcesses;
            found.moduleFileName = moduleFileName;
        }
        return found;
    }();
    return library;
}

// Calls visit(id, image path as reported) for every process that opens and whose path reads.
template <class Visit>
void ForEachProcess(Visit visit) {
    const ProcessStatusLibrary& library = ProcessStatus();
    if (!library.enumProcesses) return;
    DWORD ids[kMaxProcesses] = {};
    DWORD bytes = 0;
    if (!library.enumProcesses(ids, sizeof ids, &bytes)) return;
    // The count comes from the bytes EnumProcesses reports, not from the size of the array.
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        std::wstring path;
        {
            // MAXIMUM_ALLOWED takes whatever rights the process grants. A process that grants none
            // is skipped.
            const Handle process(OpenProcess(MAXIMUM_ALLOWED, FALSE, ids[i]));
            if (!process) continue;
            wchar_t buffer[kImagePathChars + 1] = {};
            // A null module means the process's main executable. The buffer is one character
            // larger and zeroed, so it stays terminated.
            const DWORD length = library.moduleFileName(process.Get(), nullptr, buffer, kImagePathChars);
            if (length == 0) continue;
            // Paths longer than kImagePathChars are cut to that length.
            path.assign(buffer, length < kImagePathChars ? length : kImagePathChars);
        }
        // The visitor runs after the inner block has closed the process handle, so a termination
        // opens its own.
        visit(ids[i], path);
    }
}

const ImagePathQueries& SystemQueries() {
    static const ImagePathQueries queries = [] {
        ImagePathQueries q;
        q.windowsFolder = [] { return GetWindowsDir(); };
        q.expandEnvironment = [](const std::wstring& text) -> std::optional<std::wstring> {
            wchar_t buffer[kImagePathChars] = {};
            const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), buffer, kImagePathChars);
            // 0 is failure; more than the buffer means it did not fit and nothing usable was written.
            if (needed == 0 || needed > kImagePathChars) return std::nullopt;
            return std::wstring(buffer);
        };
        // QueryDosDeviceW can return several names, each ending in a null; only the first is kept.
        q.dosDevice = [](wchar_t letter) -> std::optional<std::wstring> {
            const wchar_t drive[] = {letter, L':', L'\0'};
            wchar_t buffer[512] = {};
            if (QueryDosDeviceW(drive, buffer, 512) == 0) return std::nullopt;
            return std::wstring(buffer);  // the first name, up to its null
        };
        return q;
    }();
    return queries;
}

}  // namespace

// Ends the process with exit status 0. The call counts as success only when ZwTerminateProcess
// returns status 0.
bool TerminateProcessById(DWORD processId) {
    using TerminateFn = LONG(NTAPI*)(HANDLE process, LONG exitStatus);
    // ntdll is mapped into every process: GetModuleHandle never searches the disk for it.
    const auto terminate = ProcAddress<TerminateFn>(GetModuleHandleW(L"ntdll.dll"), "ZwTerminateProcess");
    if (!terminate) return false;
    const Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!process) return false;
    return terminate(process.Get(), 0) == 0;
}

bool KillProcessByName(const std::wstring& imageName) {
    // lstrcmpiW compares without regard to case, under the system's rules.
    const TextEquals systemEquals = [](const std::wstring& a, const std::wstring& b) {
        return lstrcmpiW(a.c_str(), b.c_str()) == 0;
    };
    bool result = false;
    ForEachProcess([&](DWORD id, const std::wstring& path) {
        if (HasImageFileName(path, imageName, systemEquals)) result = TerminateProcessById(id);
    });
    return result;
}

std::wstring NormalizeImagePath(const std::wstring& path) { return NormalizeImagePath(path, SystemQueries()); }

void DevicePathToDrivePath(std::wstring& path) { DevicePathToDrivePath(path, SystemQueries()); }

bool ListProcesses(std::vector<RunningProcess>& list) {
    ForEachProcess([&](DWORD id, const std::wstring& path) {
        // Each path is normalised before the id lookup, so a replaced entry also gets the
        // normalised form.
        std::wstring normalized = NormalizeImagePath(path);
        for (RunningProcess& entry : list) {
            if (entry.id == id) {
                entry.imagePath = std::move(normalized);
                return;
            }
        }
        // A new id is appended at the end; an id already present keeps its place.
        list.push_back({id, std::move(normalized)});
    });
    return !list.empty();
}

std::wstring FindRunningImagePath(const std::wstring& mask) {
    std::vector<RunningProcess> list;
    ListProcesses(list);
    for (const RunningProcess& entry : list)
        if (MatchesMask(entry.imagePath, mask)) return entry.imagePath;
    return {};
}

bool ShellRunAs(HWND owner, const std::wstring& program, const std::wstring& parameters) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // SEE_MASK_NOASYNC makes the call finish the launch before returning. SEE_MASK_FLAG_NO_UI
    // keeps the shell from showing error dialogs.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    // Empty parameters are passed as null rather than as an empty string.
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

}  // namespace vorlisk
