// A stand-in program for the tests: `helper sleep MS FILE` sleeps, then creates FILE. Copied as
// cmd.exe into a planted folder, it leaves fake-cmd-ran.txt in its current folder instead.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Touch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t* base = std::wcsrchr(self, L'\\');
    if (base && _wcsicmp(base + 1, L"cmd.exe") == 0) {
        Touch(L"fake-cmd-ran.txt");
        return 0;
    }
    if (argc == 4 && std::wcscmp(argv[1], L"sleep") == 0) {
        Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
        Touch(argv[3]);
        return 0;
    }
    return 2;
}
