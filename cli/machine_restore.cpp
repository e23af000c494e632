/*
 * Gives a restore on Windows its journal store and its session. WindowsJournalStore lists, reads
 * and deletes the files of one journal folder and takes the run lock there, keeping the lock for
 * as long as the store lives. MachineRestore builds that store, the Windows system and the restore
 * actions for the same folder. It then ties them into session_, together with the running user's
 * SID, the current UTC time and the build variant.
 */
#include "cli/machine_restore.h"

#include <windows.h>

#include "engine/windows/file_bytes.h"
#include "engine/windows/journal_folder.h"
#include "engine/windows/restore_actions.h"
#include "engine/windows/windows_system.h"

namespace vorlisk {

namespace {

class WindowsJournalStore : public JournalStore {
public:
    explicit WindowsJournalStore(std::wstring folder) : folder_(std::move(folder)) {}

    std::vector<std::wstring> Names() override { return FileNamesIn(folder_); }
    std::optional<std::string> Read(const std::wstring& name) override {
        const std::wstring path = folder_ + L"\\" + name;
        // A file that fails CheckJournalFile reads as nothing, just like one that cannot be read;
        // the read's error code is dropped.
        if (CheckJournalFile(path) != Trust::Trusted) return std::nullopt;
        DWORD error = 0;
        return ReadWholeFile(path, error);
    }
    bool Remove(const std::wstring& name) override { return DeleteFileW((folder_ + L"\\" + name).c_str()) != FALSE; }
    Lock TakeLock() override {
        RunLock::Attempt attempt = RunLock::Take(folder_);
        // The lock is kept in lock_ so that it stays held until the store is destroyed. Any status
        // other than Taken or Busy maps to Failed.
        lock_ = std::move(attempt.lock);
        return attempt.status == RunLock::Status::Taken ? Lock::Taken
               : attempt.status == RunLock::Status::Busy ? Lock::Busy
                                                          : Lock::Failed;
    }

private:
    std::wstring folder_;
    RunLock lock_;
};

}  // namespace

std::unique_ptr<JournalStore> MakeWindowsJournalStore(std::wstring folder) {
    return std::make_unique<WindowsJournalStore>(std::move(folder));
}

MachineRestore::MachineRestore(const std::wstring& folder)
    : journals_(MakeWindowsJournalStore(folder)),
      system_(MakeWindowsSystem()),
      actions_(MakeWindowsRestoreActions(folder)),
      session_{*journals_, *system_, *actions_, RunningUserSid(), NowUtc(),
               kThisBuild == BuildVariant::X64 ? Build::X64 : Build::X86, {}} {
    // This is set after session_ is built because it needs session_.start, the time taken in the
    // initializer.
    session_.openOwnJournal = JournalFileOpener(folder, session_.start);
}

}  // namespace vorlisk
