// Times the start of window programs inside Wine (or Windows): from CreateProcess to the main
// window being visible and answering messages, and reads the process's private memory then:
// PROCESS_MEMORY_COUNTERS_EX.PrivateUsage on Windows. Wine 8 fills PrivateUsage from the Linux
// process's swap figure (so it reads 0); there the probe reads the Linux process instead, found by
// its command line, whose first word Wine sets to the program's Windows path: RssAnon of
// /proc/PID/status, its anonymous memory (heaps, stacks, private data: what PrivateUsage counts),
// and, for information, its unique set size (Private_Clean + Private_Dirty of smaps_rollup), which
// also counts pages of files that no other process happens to map (fonts, Wine's DLLs, themes).
//
//   start_probe RUNS CAPTION EXE BOXES [CAPTION EXE BOXES ...]
//
// The programs are started in turn, RUNS rounds, so that noise falls on all of them alike. Prints
// one "sample" line per start and one "median" line per program:
//   sample|median INDEX MILLISECONDS PRIVATE_BYTES WORKING_SET_BYTES CREATED_MS VISIBLE_MS UNIQUE_BYTES
//                 ALL_BOXES_MS LONGEST_DELAY_MS
// (MILLISECONDS: to shown and idle; CREATED_MS: to the window's existence; VISIBLE_MS: to its being
// visible; ALL_BOXES_MS: until BOXES check boxes exist in the window, hidden pages included;
// LONGEST_DELAY_MS: from visible until then, the longest the window's thread took to answer a
// message sent to it, as long as an input event would have waited for that thread: from being
// visible to answering the first, then the longest of those sent one after the other).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "bench/clock.h"

namespace {

struct Sample {
    double milliseconds = 0;  // to shown and idle
    double createdMilliseconds = 0;  // to the window's existence, shown or not
    double visibleMilliseconds = 0;  // to the window's being visible
    double privateBytes = 0;
    double workingSetBytes = 0;
    double uniqueBytes = 0;  // under Wine only
    double allBoxesMilliseconds = 0;
    double longestDelayMilliseconds = 0;
};

struct FindArgs {
    const std::wstring* caption;
    DWORD processId;
    bool mustBeVisible;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    auto* args = reinterpret_cast<FindArgs*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != args->processId || (args->mustBeVisible && !IsWindowVisible(window))) return TRUE;
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (*args->caption != text) return TRUE;
    args->found = window;
    return FALSE;
}

// The (visible) top-level window of that process with that caption, or null.
HWND FindProcessWindow(const std::wstring& caption, DWORD processId, bool mustBeVisible) {
    FindArgs args{&caption, processId, mustBeVisible, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&args));
    return args.found;
}

BOOL CALLBACK CountCheckBox(HWND window, LPARAM param) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpiW(name, L"Button") == 0 && (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        ++*reinterpret_cast<int*>(param);
    return TRUE;
}

// The check boxes anywhere in the window, hidden or not.
int CheckBoxes(HWND window) {
    int count = 0;
    EnumChildWindows(window, CountCheckBox, reinterpret_cast<LPARAM>(&count));
    return count;
}

// The whole of a small file, read until its end (files under /proc report no size).
std::string ReadSmallFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

bool SamePathIgnoringCase(const std::string& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (towlower(static_cast<unsigned char>(a[i])) != towlower(b[i])) return false;
    return true;
}

double KibField(const std::string& text, const char* field) {
    const std::size_t at = text.find(field);
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + std::strlen(field)) * 1024.0;
}

// Under Wine: the anonymous memory and the unique set size of the Linux process running that
// program; both 0 when it is not found.
void ReadUnixMemory(const std::wstring& exe, Sample& sample) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        const std::string commandLine = ReadSmallFile(L"Z:\\proc\\" + name + L"\\cmdline");
        if (!SamePathIgnoringCase(commandLine.substr(0, commandLine.find('\0')), exe)) continue;
        sample.privateBytes = KibField(ReadSmallFile(L"Z:\\proc\\" + name + L"\\status"), "RssAnon:");
        const std::string rollup = ReadSmallFile(L"Z:\\proc\\" + name + L"\\smaps_rollup");
        sample.uniqueBytes = KibField(rollup, "Private_Clean:") + KibField(rollup, "Private_Dirty:");
        break;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

bool Measure(const std::wstring& caption, const std::wstring& exe, int boxes, Sample& sample) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/") == std::wstring::npos ? 0 : exe.find_last_of(L"\\/"));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};

    const double start = Milliseconds();
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        std::fprintf(stderr, "start_probe: cannot start %ls (error %lu)\n", exe.c_str(), GetLastError());
        return false;
    }
    HWND window = nullptr;
    double created = 0;
    while (!(window = FindProcessWindow(caption, process.dwProcessId, true))) {
        if (!created && FindProcessWindow(caption, process.dwProcessId, false)) created = Milliseconds();
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0 || Milliseconds() - start > 60000) break;
    }
    const double visible = Milliseconds();
    if (!created) created = visible;
    if (window) WaitForInputIdle(process.hProcess, 30000);
    bool ok = window != nullptr;
    // Idle: the window's thread has come back to its message loop and answers.
    if (ok) ok = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, nullptr) != 0;
    const double shown = Milliseconds();

    // Asked one message after another until every box exists; a count now and then, not after each
    // message, so that counting does not take the machine from the program measured.
    double longestDelay = shown - visible;
    double lastCount = shown;
    while (ok && CheckBoxes(window) < boxes && Milliseconds() - start < 60000) {
        do {
            const double before = Milliseconds();
            ok = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, nullptr) != 0;
            longestDelay = std::max(longestDelay, Milliseconds() - before);
            Sleep(1);
        } while (ok && Milliseconds() - lastCount < 10);
        lastCount = Milliseconds();
    }
    const double allBoxes = Milliseconds();

    if (ok) {
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters)) {
            sample.privateBytes = static_cast<double>(counters.PrivateUsage);
            sample.workingSetBytes = static_cast<double>(counters.WorkingSetSize);
        }
        if (sample.privateBytes == 0) ReadUnixMemory(exe, sample);
        sample.milliseconds = shown - start;
        sample.createdMilliseconds = created - start;
        sample.visibleMilliseconds = visible - start;
        sample.allBoxesMilliseconds = boxes > 0 ? allBoxes - start : shown - start;
        sample.longestDelayMilliseconds = longestDelay;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        std::fprintf(stderr, "start_probe: %ls showed no visible window \"%ls\" (exit code %lu)\n", exe.c_str(),
                     caption.c_str(), code);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: start_probe RUNS CAPTION EXE BOXES [CAPTION EXE BOXES ...]\n");
        return 2;
    }
    const int runs = _wtoi(argv[1]);
    const int programs = (argc - 2) / 3;
    std::vector<std::vector<Sample>> samples(programs);
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < programs; ++i) {
            Sample sample;
            if (!Measure(argv[2 + 3 * i], argv[3 + 3 * i], _wtoi(argv[4 + 3 * i]), sample)) return 1;
            samples[i].push_back(sample);
            std::printf("sample %d %.1f %.0f %.0f %.1f %.1f %.0f %.1f %.1f\n", i, sample.milliseconds,
                        sample.privateBytes, sample.workingSetBytes, sample.createdMilliseconds,
                        sample.visibleMilliseconds, sample.uniqueBytes, sample.allBoxesMilliseconds,
                        sample.longestDelayMilliseconds);
            std::fflush(stdout);
            Sleep(100);
        }
    }
    for (int i = 0; i < programs; ++i) {
        std::vector<double> ms, priv, ws, created, visible, unique, allBoxes, delay;
        for (const Sample& s : samples[i]) {
            ms.push_back(s.milliseconds);
            priv.push_back(s.privateBytes);
            ws.push_back(s.workingSetBytes);
            created.push_back(s.createdMilliseconds);
            visible.push_back(s.visibleMilliseconds);
            unique.push_back(s.uniqueBytes);
            allBoxes.push_back(s.allBoxesMilliseconds);
            delay.push_back(s.longestDelayMilliseconds);
        }
        std::printf("median %d %.1f %.0f %.0f %.1f %.1f %.0f %.1f %.1f\n", i, Median(ms), Median(priv), Median(ws),
                    Median(created), Median(visible), Median(unique), Median(allBoxes), Median(delay));
    }
    return 0;
}
