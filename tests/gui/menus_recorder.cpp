// Stands in, inside the test's own Wine prefix, for every program, snap-in, document viewer and
// browser that the menus and links start: it appends its own image path and command line to
// C:\menus-opened.log and ends. So the test sees exactly what was started, and nothing else runs.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

}  // namespace

int wmain() {
    wchar_t image[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, image, MAX_PATH);
    const std::string line = Utf8(std::wstring(image) + L"|" + GetCommandLineW()) + "\n";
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
