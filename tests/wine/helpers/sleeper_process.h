// Starts the sleeper helper (beside the test program) and ends it again, only by its own handle.
#pragma once

#include <windows.h>

#include <string>

namespace vorlisk::testing {

inline std::wstring SleeperPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"vorlisk_sleeper.exe";
}

class SleeperProcess {
public:
    // Runs `image` (a copy of the sleeper) with `arguments` followed by an event name, and returns
    // once the sleeper has set that event, i.e. is running and has done its setup.
    SleeperProcess(const std::wstring& image, const std::wstring& arguments) {
        static int counter = 0;
        const std::wstring eventName = L"Local\\vorlisk-sleeper-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(++counter);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        std::wstring commandLine = L"\"" + image + L"\" " + arguments + L" " + eventName;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        if (ready && CreateProcessW(image.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    &startup, &info)) {
            CloseHandle(info.hThread);
            process_ = info.hProcess;
            id_ = info.dwProcessId;
            // Whichever comes first: ready, or the sleeper gave up (it never sleeps longer than ten minutes).
            const HANDLE both[] = {ready, process_};
            running_ = WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0;
        }
        if (ready) CloseHandle(ready);
    }
    ~SleeperProcess() {
        if (process_) {
            End(99);
            CloseHandle(process_);
        }
    }
    SleeperProcess(const SleeperProcess&) = delete;
    SleeperProcess& operator=(const SleeperProcess&) = delete;

    bool Running() const { return running_; }
    DWORD Id() const { return id_; }

    // Ends the sleeper with `exitCode` unless it has ended already; returns its exit code.
    DWORD End(DWORD exitCode) {
        if (!process_) return 0;
        TerminateProcess(process_, exitCode);
        WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    bool running_ = false;
};

}  // namespace vorlisk::testing
