// A process for the process and hosts-file tests to find, end or use as a lock holder.
//   sleeper ready EVENT        sets the named event, then sleeps
//   sleeper hold FILE EVENT    opens FILE for reading, letting others read but not write or
//                              delete it, sets the event, then sleeps holding it
// The sleep ends by itself after ten minutes, so a forgotten sleeper never outlives a test run.
#include <windows.h>

#include <cwchar>

namespace {

bool Signal(const wchar_t* name) {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (!event) return false;
    SetEvent(event);
    CloseHandle(event);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"ready") == 0) {
        if (!Signal(argv[2])) return 3;
        Sleep(10 * 60 * 1000);
        return 0;
    }
    if (argc == 4 && std::wcscmp(argv[1], L"hold") == 0) {
        HANDLE file = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 4;
        if (!Signal(argv[3])) return 3;
        Sleep(10 * 60 * 1000);
        CloseHandle(file);
        return 0;
    }
    return 2;
}
