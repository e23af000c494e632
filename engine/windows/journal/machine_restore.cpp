/*
 * Presents a trusted journal folder as a JournalStore and gathers what a restore on this machine
 * needs into one RestoreSession. Listing, reading and deleting all work on names joined to the
 * folder's path. Reads are checked against the folder's trust rules, and locking goes through
 * TakeRunLocks, the same path a run uses. MachineRestore owns the store, the system and the
 * actions, and the session holds references to them.
 */
#include "engine/windows/journal/machine_restore.h"

#include <windows.h>

#include "engine/windows/base/file_bytes.h"
#include "engine/windows/journal/journal_folder.h"
#include "engine/windows/journal/journal_session.h"
#include "engine/windows/journal/restore_actions.h"
#include "engine/windows/system/windows_system.h"

namespace vorlisk {

namespace {

class WindowsJournalStore : public JournalStore {
public:
    explicit WindowsJournalStore(const JournalFolderResult& folder) : folder_(folder) {}

    std::vector<std::wstring> Names() override { return FileNamesIn(folder_.folder); }
    // A journal is read only through the trusted open, so a file that fails the folder's rules
    // reads as nothing.
    std::optional<std::string> Read(const std::wstring& name) override {
        return ReadTrustedJournalFile(folder_.folder + L"\\" + name, folder_.rules);
    }
    bool Remove(const std::wstring& name) override {
        return DeleteFileW((folder_.folder + L"\\" + name).c_str()) != FALSE;
    }
    // Only a restore may change the user's registry, so only a restore also takes the user's lock.
    // Any other purpose takes just the folder's lock. The locks stay in locks_ while this store
    // lives.
    Lock TakeLock(LockFor what) override {
        std::wstring message;
        const UserRegistry user = what == LockFor::Restore ? UserRegistry::MayChange : UserRegistry::Untouched;
        switch (TakeRunLocks(folder_.folder, folder_.place, user, locks_, message)) {
        case JournalSession::Status::Ready: return Lock::Taken;
        case JournalSession::Status::Busy: return Lock::Busy;
        case JournalSession::Status::Refused: return Lock::Failed;
        }
        // Reached only for a status outside the three named ones, which counts as a failure.
        return Lock::Failed;
    }

private:
    JournalFolderResult folder_;
    RunLocks locks_;
};

}  // namespace

std::unique_ptr<JournalStore> MakeWindowsJournalStore(const JournalFolderResult& folder) {
    return std::make_unique<WindowsJournalStore>(folder);
}

// journals_, system_ and actions_ are declared before session_, so they exist before the session
// takes references to them.
MachineRestore::MachineRestore(const JournalFolderResult& folder)
    : journals_(MakeWindowsJournalStore(folder)),
      system_(MakeWindowsSystem()),
      actions_(MakeWindowsRestoreActions(folder)),
      session_{*journals_, *system_, *system_, *actions_, RunningUserSid(), NowUtc,
               kThisBuild, {}} {
    // For each id, this builds the folder's opener with the place's descriptor and calls it at
    // once, so the restore's own journal is created like a run's.
    session_.openOwnJournal = [folder = folder.folder, sddl = JournalFileSddl(folder.place)](const JournalTime& id) {
        return JournalFileOpener(folder, id, sddl)();
    };
}

}  // namespace vorlisk
