// Stands in, inside the test's own Wine prefix, for every program, snap-in, document viewer and
// browser that the menus and links start: it appends its own image path, the image path of the
// process that started it and its command line to C:\menus-opened.log and ends. So the test sees
// exactly what was started, and by whom (the program itself, or the desktop shell), and nothing
// else runs.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "engine/base/text.h"

namespace {

// The image of the process that started this one ("?" when it cannot be told).
std::wstring ParentImage() {
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
        CloseHandle(snapshot);
    }
    std::wstring image = L"?";
    if (HANDLE process = parent ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent) : nullptr) {
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, path, &size)) image.assign(path, size);
        CloseHandle(process);
    }
    return image;
}

}  // namespace

int wmain() {
    wchar_t image[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, image, MAX_PATH);
    const std::string line = vorlisk::ToUtf8(std::wstring(image) + L"|" + ParentImage() + L"|" + GetCommandLineW()) + "\n";
    // Several recorders may start at once: retry while another holds the log.
    for (int attempt = 0; attempt < 500; ++attempt) {
        HANDLE log = CreateFileW(L"C:\\menus-opened.log", FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(log);
            return 0;
        }
        Sleep(10);
    }
    return 1;
}
