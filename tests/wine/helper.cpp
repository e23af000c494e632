// A stand-in program for the tests:
//   helper sleep MS FILE                   sleeps, then creates FILE
//   helper running FILE MS                 creates FILE as soon as it runs, then sleeps
//   helper start PIDFILE PROGRAM ARGS...   starts PROGRAM handing it every inheritable handle, as cmd's
//                                          `start` does, writes its process id to PIDFILE and ends at once
//   helper run-hidden program|desktop-user LINE
//                                          runs LINE as a step's hidden command, prints "ran" and ends
// Copied as cmd.exe into a planted folder, it leaves fake-cmd-ran.txt in its current folder instead.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "engine/windows/system/commands.h"

namespace {

void Touch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

int Start(const wchar_t* pidFile, int argc, wchar_t** argv) {
    std::wstring line = L"\"" + std::wstring(argv[0]) + L"\"";
    for (int i = 1; i < argc; ++i) line += L" " + std::wstring(argv[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(argv[0], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
        return 5;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    const std::string id = std::to_string(started.dwProcessId);
    HANDLE file = CreateFileW(pidFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 6;
    DWORD written = 0;
    WriteFile(file, id.data(), static_cast<DWORD>(id.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}

int RunHidden(const wchar_t* as, const wchar_t* line) {
    const auto runAs = std::wcscmp(as, L"desktop-user") == 0 ? vorlisk::RunAs::DesktopUser : vorlisk::RunAs::Program;
    if (!vorlisk::RunHiddenCommand(line, runAs)) return 7;
    std::printf("ran\n");
    return 0;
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
    if (argc == 4 && std::wcscmp(argv[1], L"running") == 0) {
        Touch(argv[2]);
        Sleep(static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
        return 0;
    }
    if (argc >= 4 && std::wcscmp(argv[1], L"start") == 0) return Start(argv[2], argc - 3, argv + 3);
    if (argc == 4 && std::wcscmp(argv[1], L"run-hidden") == 0) return RunHidden(argv[2], argv[3]);
    return 2;
}
