// What a run holds from before its first change to its end: the run lock in the trusted journal
// folder (%ProgramData%\Vorlisk\Journal), the lock of the user's registry when it may change it, and
// the journal it writes there. The window and vorlisk-cli open one after "No options selected." and
// before Settings.ini or anything else is written. Windows builds only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/journal/run_journal.h"
#include "engine/windows/journal/journal_folder.h"

namespace vorlisk {

// Both locks of a run: the journal folder's, and the user's registry's where the run may change it.
// Whether a run takes the user's lock too: any run but one of the machine's part alone.
enum class UserRegistry { Untouched, MayChange };

struct RunLocks {
    RunLock folder;
    UserLock user;
};

struct JournalSession {
    enum class Status {
        Ready,    // the locks are held and the journal ready
        Busy,     // another run holds a lock (kAnotherRunInProgress)
        Refused,  // the folder is not to be trusted, or a lock could not be opened: `message` says why
    };
    Status status = Status::Refused;
    std::wstring message;
    JournalFolderResult folder;  // found (its levels moved aside, and whether it could be protected)
    RunLocks locks;
    std::unique_ptr<RunJournal> journal;  // Ready only
};


// `boxes`: the ticked boxes, in run order, for the journal's header; `place`: whose folder.
JournalSession OpenJournalSession(RunMode mode, std::vector<std::wstring> boxes,
                                  JournalPlace place = JournalPlace::Machine,
                                  UserRegistry user = UserRegistry::MayChange);

// The folder's lock, then (as `user` says) the user's: the same refusals as a session's. Held for as
// long as `locks` lives; nothing is held after a refusal.
JournalSession::Status TakeRunLocks(const std::wstring& journalFolder, JournalPlace place, UserRegistry user,
                                    RunLocks& locks, std::wstring& message);

// The folder's refusal, or the lock's, as the run tells it: the path and the reason.
std::wstring RefusalMessage(const JournalFolderResult& folder);
std::wstring LockFailureMessage(const std::wstring& what, unsigned long error);

}  // namespace vorlisk
