// What a run holds from before its first change to its end: the run lock in the trusted journal
// folder (%ProgramData%\Vorlisk\Journal), and the journal it writes there. The window and
// vorlisk-cli open one after "No options selected." and before Settings.ini or anything else is
// written. Windows builds only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/run_journal.h"
#include "engine/windows/journal_folder.h"

namespace vorlisk {

struct JournalSession {
    enum class Status {
        Ready,    // the lock is held and the journal ready
        Busy,     // another run holds the lock (kAnotherRunInProgress)
        Refused,  // the folder is not to be trusted, or the lock could not be opened: `message` says why
    };
    Status status = Status::Refused;
    std::wstring message;
    std::wstring folder;
    RunLock lock;
    std::unique_ptr<RunJournal> journal;  // Ready only
};

// `boxes`: the ticked boxes, in run order, for the journal's header; `place`: whose folder.
JournalSession OpenJournalSession(RunKind kind, std::vector<std::wstring> boxes,
                                  JournalPlace place = JournalPlace::Machine);

// The folder's refusal, or the lock's, as the run tells it: the path and the reason.
std::wstring RefusalMessage(const JournalFolderResult& folder);
std::wstring LockFailureMessage(const std::wstring& folder, unsigned long error);

}  // namespace vorlisk
