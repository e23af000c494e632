// This machine's trusted journal folder (%ProgramData%\Vorlisk\Journal) as a JournalStore, and what
// a restore on this machine needs: vorlisk-cli and the window's restore dialog make theirs here.
// Windows builds only.
#pragma once

#include <memory>
#include <string>

#include "engine/journal/choose_run.h"
#include "engine/journal/journal_store.h"
#include "engine/journal/journal_trust.h"

namespace vorlisk {

// `folder`: a trusted folder (OpenJournalFolder); a journal in it is read only when it may be trusted
// by the folder's rules.
std::unique_ptr<JournalStore> MakeWindowsJournalStore(const JournalFolderResult& folder);

// The journals, the machine and the restore's hands, in one session. COM must be usable on the
// thread that restores.
class MachineRestore {
public:
    explicit MachineRestore(const JournalFolderResult& folder);
    MachineRestore(const MachineRestore&) = delete;
    MachineRestore& operator=(const MachineRestore&) = delete;

    JournalStore& Journals() { return *journals_; }
    RestoreSession& Session() { return session_; }

private:
    std::unique_ptr<JournalStore> journals_;
    std::unique_ptr<System> system_;  // its reads, and the seam's actions a restore takes
    std::unique_ptr<RestoreActions> actions_;
    RestoreSession session_;
};

}  // namespace vorlisk
