// The journal folder, journal files and the run lock on the real file system of the prefix. Wine
// keeps no access lists (its own user owns every file): a normal run must still find its folder
// trusted. Started as `wine_journal_tests --take-lock`, the program tries the run lock once from a
// second process and exits 0 (taken), 3 (busy) or 1 (failed).
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>

#include "engine/base/text.h"
#include "engine/journal/journal_store.h"
#include "engine/windows/base/file_bytes.h"
#include "engine/windows/journal/journal_folder.h"
#include "wine_test_support.h"

namespace vorlisk {
namespace {

using testing::FileExists;

std::wstring JournalFolder() {
    const JournalFolderResult result = OpenJournalFolder();
    EXPECT_TRUE(result.ok()) << ToUtf8(result.Message());
    return result.folder;
}

std::string ReadAll(const std::wstring& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (file && ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

// The exit code of this program started again with `argument`.
DWORD RunSelf(const wchar_t* argument) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + argument;
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    Handle processHandle(process.hProcess), thread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
}

TEST(JournalFolderOnWine, CreatedBelowProgramDataAndTrusted) {
    const auto programData = ProgramDataFolder();
    ASSERT_TRUE(programData.has_value());
    const std::wstring folder = JournalFolder();
    EXPECT_EQ(folder, *programData + L"\\Vorlisk\\Journal");
    EXPECT_TRUE(FileExists(folder));
    // Found again, as it was left: a second run uses it.
    EXPECT_EQ(JournalFolder(), folder);

    WindowsFolderSecurity security;
    for (const std::wstring& path : {*programData, *programData + L"\\Vorlisk", folder}) {
        const auto facts = security.Read(path);
        ASSERT_TRUE(facts.has_value()) << ToUtf8(path);
        EXPECT_FALSE(facts->reparsePoint) << ToUtf8(path);
        EXPECT_NE(facts->owner, Principal::Other) << ToUtf8(path);
    }
}

// An unelevated run's folder: the same checks below %LOCALAPPDATA%, created with the user's own
// access list (which SDDL Windows accepts: the user's SID, SYSTEM, Administrators).
TEST(JournalFolderOnWine, TheUsersOwnFolderIsCreatedBelowLocalAppData) {
    const auto localAppData = LocalAppDataFolder();
    ASSERT_TRUE(localAppData.has_value());
    const JournalFolderResult result = OpenJournalFolder(JournalPlace::User);
    ASSERT_TRUE(result.ok()) << ToUtf8(result.Message());
    EXPECT_EQ(result.folder, *localAppData + L"\\Vorlisk\\Journal");
    EXPECT_TRUE(FileExists(result.folder));
    EXPECT_NE(result.folder, JournalFolder());
    EXPECT_EQ(OpenJournalFolder(JournalPlace::User).folder, result.folder);

    PSECURITY_DESCRIPTOR raw = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(UserJournalFolderSddl(RunningUserSid()).c_str(),
                                                                     SDDL_REVISION_1, &raw, nullptr));
    const LocalMemory keep(raw);
}

TEST(JournalFolderOnWine, AJournalIsCreatedOnceAndNeverOverwritten) {
    const std::wstring folder = JournalFolder();
    JournalHeader header;
    header.start = NowUtc();
    header.start.year = 1999;  // a name no other run of the tests takes
    header.start.millisecond = static_cast<int>(GetCurrentProcessId() % 1000);
    header.userSid = RunningUserSid();
    header.boxes = {L"CheckBox1"};
    EXPECT_TRUE(header.userSid.starts_with(L"S-1-5-")) << ToUtf8(header.userSid);
    const std::wstring path = folder + L"\\" + JournalFileName(header.start);
    DeleteFileW(path.c_str());

    JournalRecord record;
    record.box = L"CheckBox1";
    record.target = {TargetKind::Value, RegistryRoot::HKCU, L"\\Software\\Vorlisk test", L"名前"};
    record.prior = Absent();
    record.intended = ValueState(DwordData(0));
    record.deepestExistingKey = L"\\Software";

    {
        JournalWriter writer(header, JournalFileOpener(folder, header.start));
        EXPECT_TRUE(writer.Flush());
        EXPECT_FALSE(FileExists(path)) << "a run that changes nothing leaves no journal";
        writer.Add(record);
        ASSERT_TRUE(writer.Flush());
        writer.Add(record);
        ASSERT_TRUE(writer.Flush());
    }  // the run ends: its journal is closed
    const std::string written = ReadAll(path);
    EXPECT_EQ(written, FormatHeader(header) + FormatRecord(record) + FormatRecord(record));
    const JournalContents read = ReadJournal(written);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.records.size(), 2u);
    EXPECT_EQ(ReadTrustedJournalFile(path, OpenJournalFolder().rules), written);

    // A second writer of the same id fails and leaves the file as it was.
    JournalWriter second(header, JournalFileOpener(folder, header.start));
    second.Add(record);
    EXPECT_FALSE(second.Flush());
    DWORD error = 0;
    EXPECT_EQ(JournalFile::CreateNew(path, kJournalFolderSddl, &error), nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(WriteNewFile(path, "overwritten"));
    EXPECT_EQ(ReadAll(path), written);

    const std::wstring side = folder + L"\\" + HostsSideFileName(header.start);
    DeleteFileW(side.c_str());
    EXPECT_TRUE(WriteNewFile(side, "127.0.0.1 localhost\r\n"));
    EXPECT_EQ(ReadAll(side), "127.0.0.1 localhost\r\n");
    EXPECT_FALSE(WriteNewFile(side, "other"));
    EXPECT_TRUE(DeleteFileW(side.c_str()));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(JournalFolderOnWine, OneRunAtATime) {
    const std::wstring folder = JournalFolder();
    const std::wstring lockFile = folder + L"\\run.lock";
    {
            RunLock::Attempt first = RunLock::Take(folder);
            ASSERT_EQ(first.status, RunLock::Status::Taken) << first.error;
            EXPECT_TRUE(first.lock.Held());
            EXPECT_TRUE(FileExists(lockFile));

            const RunLock::Attempt second = RunLock::Take(folder);
            EXPECT_EQ(second.status, RunLock::Status::Busy);
            EXPECT_FALSE(second.lock.Held());
            EXPECT_EQ(RunSelf(L"--take-lock"), 3u) << "another process is refused too";

            // Moved, still held.
            const RunLock moved(std::move(first.lock));
            EXPECT_TRUE(moved.Held());
            EXPECT_EQ(RunLock::Take(folder).status, RunLock::Status::Busy);
        }
        EXPECT_FALSE(FileExists(lockFile)) << "the lock file goes with its holder";
        EXPECT_EQ(RunSelf(L"--take-lock"), 0u);
        EXPECT_FALSE(FileExists(lockFile)) << "a process that ends leaves no lock";
        EXPECT_EQ(RunLock::Take(folder).status, RunLock::Status::Taken);
    }

    // Wine keeps no access lists: the probe says so, and the running user's folders count there.
    TEST(JournalFolderOnWine, TheProbeFindsNoAccessListsAndLeavesNothingBehind) {
        const JournalFolderResult result = OpenJournalFolder();
        ASSERT_TRUE(result.ok()) << ToUtf8(result.Message());
        EXPECT_FALSE(result.accessListsKept);
        EXPECT_TRUE(result.rules.runningUserCounts);
        EXPECT_TRUE(result.movedAside.empty());
        WIN32_FIND_DATAW found = {};
        const FindHandle probes(FindFirstFileW((*ProgramDataFolder() + L"\\Vorlisk.probe-*").c_str(), &found));
        EXPECT_FALSE(probes) << ToUtf8(found.cFileName);
    }

    // The rename of a level that failed its check, through the handle it was read on, and through a
    // handle of its own when it was never read.
    TEST(JournalFolderOnWine, ALevelIsMovedAsideByItsHandle) {
        const std::wstring base = L"C:\\vorlisk-aside-test";
        const auto clear = [&] {  // also what an earlier run that failed halfway left
            for (const wchar_t* name : {L"\\Vorlisk.untrusted-1\\Journal", L"\\Vorlisk.untrusted-1",
                                        L"\\Vorlisk.untrusted-2\\Journal", L"\\Vorlisk.untrusted-2",
                                        L"\\Vorlisk\\Journal", L"\\Vorlisk", L""})
                RemoveDirectoryW((base + name).c_str());
        };
        clear();
        ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
        const std::wstring level = base + L"\\Vorlisk";
        WindowsFolderSecurity security;
        for (const bool readFirst : {true, false}) {
            const std::wstring aside = std::wstring(L"Vorlisk.untrusted-") + (readFirst ? L"1" : L"2");
            ASSERT_TRUE(security.CreateProtectedFolder(level));
            ASSERT_TRUE(CreateDirectoryW((level + L"\\Journal").c_str(), nullptr));
            if (readFirst) ASSERT_TRUE(security.Read(level).has_value());
            EXPECT_TRUE(security.MoveAside(level, aside)) << readFirst;
            EXPECT_FALSE(FileExists(level)) << readFirst;
            EXPECT_TRUE(FileExists(base + L"\\" + aside + L"\\Journal")) << readFirst;
        }
        // Never over something that is there.
        ASSERT_TRUE(security.CreateProtectedFolder(level));
        ASSERT_TRUE(security.Read(level).has_value());
        EXPECT_FALSE(security.MoveAside(level, L"Vorlisk.untrusted-1"));
        EXPECT_TRUE(FileExists(level));
        clear();
    }

    // Read once: a file with a second name, or one that another handle may write, is not read.
    TEST(JournalFolderOnWine, AJournalFileIsReadOnlyThroughOneCheckedOpen) {
        const JournalFolderResult folder = OpenJournalFolder();
        const std::wstring path = folder.folder + L"\\19990101-000000-" + std::to_wstring(GetCurrentProcessId() % 1000) + L".hosts";
        const std::wstring link = path + L".link";
        DeleteFileW(path.c_str());
        DeleteFileW(link.c_str());
        ASSERT_TRUE(WriteNewFile(path, "127.0.0.1 localhost\r\n"));
        EXPECT_EQ(ReadTrustedJournalFile(path, folder.rules), std::optional<std::string>("127.0.0.1 localhost\r\n"));
        {
            const Handle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(writer);
            EXPECT_FALSE(ReadTrustedJournalFile(path, folder.rules).has_value()) << "open for writing elsewhere";
        }
        ASSERT_TRUE(CreateHardLinkW(link.c_str(), path.c_str(), nullptr));
        EXPECT_FALSE(ReadTrustedJournalFile(path, folder.rules).has_value()) << "a second name";
        EXPECT_FALSE(ReadTrustedJournalFile(link, folder.rules).has_value()) << "a second name";
        DeleteFileW(link.c_str());
        EXPECT_TRUE(ReadTrustedJournalFile(path, folder.rules).has_value());
        // Strict rules: Wine's every file is the running user's, which an elevated run under UAC refuses.
        EXPECT_FALSE(ReadTrustedJournalFile(path, TrustRules{false}).has_value());
        EXPECT_TRUE(DeleteFileW(path.c_str()));
        EXPECT_FALSE(ReadTrustedJournalFile(path, folder.rules).has_value()) << "gone";
    }

    // One run at a time per user, from any folder: a second holder is refused, and a killed holder's
    // lock is free again.
    TEST(JournalFolderOnWine, OneRunAtATimePerUser) {
        const std::wstring sid = RunningUserSid();
        {
            UserLock::Attempt first = UserLock::Take(sid);
            ASSERT_EQ(first.status, LockStatus::Taken) << first.error;
            EXPECT_TRUE(first.lock.Held());
            EXPECT_EQ(RunSelf(L"--take-user-lock"), 3u) << "another process is refused";
        }
        EXPECT_EQ(RunSelf(L"--take-user-lock"), 0u) << "released with its holder";

        // A holder killed while it holds the lock.
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --hold-user-lock";
        STARTUPINFOW startup = {sizeof startup};
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
        const Handle holder(process.hProcess), thread(process.hThread);
        bool held = false;
        for (int i = 0; i < 500 && !held; ++i) {  // up to ten seconds for the holder to start
            held = RunSelf(L"--take-user-lock") == 3u;
            if (!held) Sleep(20);
        }
        ASSERT_TRUE(held) << "the holder did not take the lock";
        TerminateProcess(holder.Get(), 9);
        WaitForSingleObject(holder.Get(), INFINITE);
        const UserLock::Attempt after = UserLock::Take(sid);
        EXPECT_EQ(after.status, LockStatus::Taken) << "a killed run's lock is free again";
    }

    TEST(JournalFolderOnWine, ALockInAFolderThatIsNotThereFails) {
        const RunLock::Attempt attempt = RunLock::Take(L"C:\\no such folder\\Journal");
        EXPECT_EQ(attempt.status, RunLock::Status::Failed);
        EXPECT_NE(attempt.error, 0u);
    }

    }  // namespace
    }  // namespace vorlisk

    int main(int argc, char** argv) {
        if (argc == 2 && std::string(argv[1]) == "--take-user-lock")
            return vorlisk::UserLock::Take(vorlisk::RunningUserSid()).status == vorlisk::LockStatus::Taken ? 0 : 3;
        if (argc == 2 && std::string(argv[1]) == "--hold-user-lock") {
            // The parent's probes hold it for a moment now and then: until it is this one's.
            for (;;) {
                const auto attempt = vorlisk::UserLock::Take(vorlisk::RunningUserSid());
                if (attempt.status == vorlisk::LockStatus::Taken) Sleep(INFINITE);  // until it is killed
                if (attempt.status == vorlisk::LockStatus::Failed) return 1;
                Sleep(10);
            }
        }
        if (argc == 2 && std::string(argv[1]) == "--take-lock") {
            const vorlisk::JournalFolderResult folder = vorlisk::OpenJournalFolder();
            if (!folder.ok()) return 1;
            const auto attempt = vorlisk::RunLock::Take(folder.folder);
            return attempt.status == vorlisk::RunLock::Status::Taken ? 0 : attempt.status == vorlisk::RunLock::Status::Busy ? 3 : 1;
        }
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
