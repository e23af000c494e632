// The process utilities against real processes that the test starts itself, and the image-path
// rules with the prefix's real Windows folder, environment and drive devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/windows/base/system_facts.h"
#include "engine/windows/system/processes.h"
#include "helpers/sleeper_process.h"

namespace vorlisk {
namespace {

using testing::SleeperPath;
using testing::SleeperProcess;

// A fresh folder of its own below the prefix's temporary folder.
std::wstring FreshFolder(const std::wstring& name) {
    // GetTempPathW returns the folder with a trailing backslash, so the name is appended directly;
    // the process id keeps concurrent runs apart. For name "kill" and id 1234 the result is
    // "<temp>vorlisk-kill-1234". A failure of CreateDirectoryW, such as the folder already
    // existing from an earlier run with the same id, is ignored.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"vorlisk-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The FALSE flag lets the copy overwrite a file left by an earlier run in a reused folder. A
// failed copy is reported with its error code, but the path is still returned, so the caller's
// start of that file then fails its Running assertion.
std::wstring CopyOfSleeper(const std::wstring& path) {
    EXPECT_TRUE(CopyFileW(SleeperPath().c_str(), path.c_str(), FALSE)) << GetLastError();
    return path;
}

// The listing starts from an empty vector, so only what ListProcesses finds now can produce a
// match.
bool Listed(DWORD id) {
    std::vector<RunningProcess> list;
    ListProcesses(list);
    return std::any_of(list.begin(), list.end(), [&](const RunningProcess& p) { return p.id == id; });
}

// The match is on the whole file name, ignoring case, and not on any part of the path. The two
// copies named vorliskvictim.exe in other letter cases are ended. The copy with ".old" appended,
// app.exe inside a folder named vorliskvictim.exe, and the copy with a longer name are all left
// running.
TEST(KillProcessByName, EndsEveryProcessOfThatFileNameInAnyCaseAndNoOther) {
    const std::wstring folder = FreshFolder(L"kill");
    // A folder named like the program cannot sit beside the program's file (names ignore case).
    for (const wchar_t* sub : {L"\\vorliskvictim.exe", L"\\caps", L"\\second"}) CreateDirectoryW((folder + sub).c_str(), nullptr);
    const std::wstring capitals = CopyOfSleeper(folder + L"\\caps\\VORLISKVICTIM.EXE");
    const std::wstring elsewhere = CopyOfSleeper(folder + L"\\second\\VorliskVictim.exe");
    const std::wstring oldName = CopyOfSleeper(folder + L"\\vorliskvictim.exe.old");
    const std::wstring inFolder = CopyOfSleeper(folder + L"\\vorliskvictim.exe\\app.exe");
    const std::wstring longer = CopyOfSleeper(folder + L"\\myvorliskvictim.exe");

    SleeperProcess a(capitals, L"ready"), b(elsewhere, L"ready"), c(oldName, L"ready"), d(inFolder, L"ready"),
        e(longer, L"ready");
    // Every copy must be running before the kill, or the exit statuses checked below would prove
    // nothing.
    for (SleeperProcess* p : {&a, &b, &c, &d, &e}) ASSERT_TRUE(p->Running());

    // True because at least one process matched and was ended.
    EXPECT_TRUE(KillProcessByName(L"vorliskvictim.exe"));

    // Ended by the kill (status 0), or still running and ended here with our own code.
    EXPECT_EQ(a.End(77), 0u);
    EXPECT_EQ(b.End(77), 0u);
    // These three were not matched, so End stops them itself with the status 77.
    EXPECT_EQ(c.End(77), 77u);
    EXPECT_EQ(d.End(77), 77u);
    EXPECT_EQ(e.End(77), 77u);
}

// Neither an unmatched name nor the empty name makes the call succeed. The bystander that is
// running ends with 77, which shows the call touched nothing.
TEST(KillProcessByName, WithNoneRunningReturnsFalseAndEndsNothing) {
    const std::wstring folder = FreshFolder(L"nokill");
    SleeperProcess bystander(CopyOfSleeper(folder + L"\\vorliskbystander.exe"), L"ready");
    ASSERT_TRUE(bystander.Running());
    EXPECT_FALSE(KillProcessByName(L"vorlisk-not-running.exe"));
    EXPECT_FALSE(KillProcessByName(L""));
    EXPECT_EQ(bystander.End(77), 77u);
}

TEST(TerminateProcessById, EndsTheProcessWithStatusZeroAndRefusesUnknownIds) {
    SleeperProcess sleeper(SleeperPath(), L"ready");
    ASSERT_TRUE(sleeper.Running());
    EXPECT_TRUE(TerminateProcessById(sleeper.Id()));
    EXPECT_EQ(sleeper.End(77), 0u);
    // An id that no started process has must make the call return false rather than succeed.
    EXPECT_FALSE(TerminateProcessById(0xFFFFFFF0));
}

// ListProcesses keeps entries it does not find among the running processes, like the "kept" one.
// It rewrites the entry with this process's id in place, giving it the real image path, and never
// appends a second entry for the same id.
TEST(ListProcesses, ListsThisProgramWithItsPathKeepsOldEntriesAndReplacesItsOwn) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::vector<RunningProcess> list = {{0xFFFFFFF0, L"kept"}, {GetCurrentProcessId(), L"old"}};
    ASSERT_TRUE(ListProcesses(list));
    EXPECT_EQ(list[0].id, 0xFFFFFFF0u);
    EXPECT_EQ(list[0].imagePath, L"kept");
    EXPECT_EQ(list[1].id, GetCurrentProcessId());
    // Case is ignored in the comparison, because the listed path is normalised and its letter case
    // may differ from GetModuleFileNameW's. On a mismatch, the length is printed.
    EXPECT_EQ(lstrcmpiW(list[1].imagePath.c_str(), self), 0) << list[1].imagePath.size();
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const RunningProcess& p) { return p.id == GetCurrentProcessId(); }), 1);
}

// The pattern must match the whole image path, ignoring case, with * and ? wildcards and [..] or
// [!..] character sets. The result is the path normalised to an upper-case drive letter followed
// by ":\". When nothing matches, including before the process starts and after it ends, the result
// is empty.
TEST(FindRunningImagePath, ReturnsTheFirstMatchingNormalisedPathOrNothing) {
    const std::wstring folder = FreshFolder(L"find");
    const std::wstring image = CopyOfSleeper(folder + L"\\VorliskFinder.exe");
    EXPECT_EQ(FindRunningImagePath(L"*\\VorliskFinder.exe"), L"");
    {
        SleeperProcess finder(image, L"ready");
        ASSERT_TRUE(finder.Running());
        // The search runs only once the process shows up in the listing, so a slow start cannot
        // make the check below fail.
        ASSERT_TRUE(Listed(finder.Id()));
        const std::wstring found = FindRunningImagePath(L"*\\vorliskfinder.EXE");
        EXPECT_EQ(lstrcmpiW(found.c_str(), image.c_str()), 0);
        ASSERT_GE(found.size(), 3u);
        EXPECT_TRUE(found[0] >= L'A' && found[0] <= L'Z');
        EXPECT_EQ(found.substr(1, 2), L":\\");
        // "ex" misses the final "e", and the whole path must match, so nothing is found.
        EXPECT_EQ(FindRunningImagePath(L"*\\VorliskFinder.ex"), L"");
        // [!V] excludes the name's first letter in either case, because the matching ignores case.
        EXPECT_EQ(FindRunningImagePath(L"*\\[!V]orliskFinder.exe"), L"");
        // "?" matches the drive letter, and [a-f] matches the "F" of Finder despite the lower-case
        // range.
        EXPECT_EQ(lstrcmpiW(FindRunningImagePath(L"?:\\*\\v?rlisk[a-f]inder.exe").c_str(), image.c_str()), 0);
    }
    // finder has gone out of scope and ended, so the same pattern finds nothing again.
    EXPECT_EQ(FindRunningImagePath(L"*\\VorliskFinder.exe"), L"");
}

TEST(DevicePathToDrivePath, UsesThePrefixDevices) {
    wchar_t device[512] = {};
    ASSERT_NE(QueryDosDeviceW(L"C:", device, 512), 0u);
    const std::wstring cDevice = device;
    ASSERT_FALSE(cDevice.empty());
    // The first drive letter behind the same device is the one expected.
    wchar_t expected = L'C';
    // Only the letters A and B come before C, so expected stays C unless one of them names the
    // same device.
    for (wchar_t letter = L'A'; letter < L'C'; ++letter) {
        const wchar_t drive[] = {letter, L':', 0};
        wchar_t other[512] = {};
        if (QueryDosDeviceW(drive, other, 512) && lstrcmpiW(other, device) == 0) {
            expected = letter;
            break;
        }
    }
    std::wstring path = cDevice + L"\\windows\\a.exe";
    DevicePathToDrivePath(path);
    EXPECT_EQ(path, std::wstring(1, expected) + L":\\windows\\a.exe");

    // The surrounding spaces and tab are trimmed, but the rest stays as given. "<device>9" is a
    // different device name, not C:'s device followed by a separator.
    path = L"  " + cDevice + L"9\\windows\\a.exe\t";
    DevicePathToDrivePath(path);
    EXPECT_EQ(path, cDevice + L"9\\windows\\a.exe");

    // NormalizeImagePath maps device paths to drive letters in the same way.
    EXPECT_EQ(NormalizeImagePath(cDevice + L"\\tools\\x.exe"), std::wstring(1, expected) + L":\\tools\\x.exe");
}

TEST(NormalizeImagePath, UsesThePrefixWindowsFolderAndEnvironment) {
    const std::wstring windows = GetWindowsDir();
    ASSERT_FALSE(windows.empty());
    // "\SystemRoot", a path starting with System32, and %SystemRoot% all resolve to the prefix's
    // Windows folder.
    EXPECT_EQ(NormalizeImagePath(L"\\SystemRoot\\System32\\smss.exe"), windows + L"\\System32\\smss.exe");
    EXPECT_EQ(NormalizeImagePath(L"System32\\svchost.exe"), windows + L"\\System32\\svchost.exe");
    EXPECT_EQ(NormalizeImagePath(L"%SystemRoot%\\notepad.exe"), windows + L"\\notepad.exe");
    EXPECT_EQ(NormalizeImagePath(L"\\??\\c:\\x\\csrss.exe"), L"C:\\x\\csrss.exe");
    // A bare file name only gains a leading backslash; it is not resolved against any folder.
    EXPECT_EQ(NormalizeImagePath(L"notepad.exe"), L"\\notepad.exe");
    SetEnvironmentVariableW(L"VORLISK_TEST_FOLDER", L"D:\\Some Folder");
    EXPECT_EQ(NormalizeImagePath(L"%VORLISK_TEST_FOLDER%\\a.exe"), L"D:\\Some Folder\\a.exe");
    // The variable is removed so that it cannot affect later tests in this process.
    SetEnvironmentVariableW(L"VORLISK_TEST_FOLDER", nullptr);
}

TEST(ShellRunAs, StartsTheProgramWithItsParametersAndRefusesAMissingOne) {
    const std::wstring folder = FreshFolder(L"runas");
    const std::wstring image = CopyOfSleeper(folder + L"\\VorliskRunAs.exe");
    // The process id in the event's name keeps concurrent runs from sharing the event. The event
    // is manual-reset and starts unset.
    const std::wstring eventName = L"Local\\vorlisk-runas-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_TRUE(ready);
    ASSERT_TRUE(ShellRunAs(nullptr, image, L"ready " + eventName));
    // The sleeper sets the event only when it got both parameters. (The limit only keeps a failed
    // start from hanging the run.)
    EXPECT_EQ(WaitForSingleObject(ready, 120000), WAIT_OBJECT_0);
    CloseHandle(ready);
    std::vector<RunningProcess> list;
    ListProcesses(list);
    int ended = 0;
    // Exactly one listed process may run the copied image; ending it here also cleans up after the
    // test.
    for (const RunningProcess& p : list)
        if (lstrcmpiW(p.imagePath.c_str(), image.c_str()) == 0 && TerminateProcessById(p.id)) ++ended;
    EXPECT_EQ(ended, 1);

    // A file that does not exist makes ShellRunAs return false.
    EXPECT_FALSE(ShellRunAs(nullptr, folder + L"\\missing.exe", L""));
}

}  // namespace
}  // namespace vorlisk
