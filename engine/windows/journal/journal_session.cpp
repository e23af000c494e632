/*
 * Opens what a run holds before its first change: the trusted journal folder first, then its run
 * lock and, when the user's registry may change, the user's lock, and last a RunJournal writing
 * into that folder. TakeRunLocks also stands alone, so a restore can take the same locks with the
 * same refusals. Each failure returns early with a message, and nothing is held after it. The
 * frequency record is settled and the run's id chosen only once the locks are held, so no other
 * run can be doing the same at the same time.
 */
#include "engine/windows/journal/journal_session.h"

#include <windows.h>

#include "engine/journal/journal_store.h"
#include "engine/windows/journal/restore_point_record.h"
#include "engine/windows/system/restore_point.h"

namespace vorlisk {

std::wstring RefusalMessage(const JournalFolderResult& folder) {
    return L"The run's journal cannot be kept: " + folder.Message() + L". Nothing was changed.";
}

std::wstring LockFailureMessage(const std::wstring& what, unsigned long error) {
    return L"The run's journal cannot be kept: " + what + L": cannot be opened (error " + std::to_wstring(error) +
           L"). Nothing was changed.";
}

JournalSession::Status TakeRunLocks(const std::wstring& journalFolder, JournalPlace place, UserRegistry user,
                                    RunLocks& locks, std::wstring& message) {
    RunLock::Attempt attempt = RunLock::Take(journalFolder, JournalFileSddl(place));
    if (attempt.status == LockStatus::Busy) {
        message = kAnotherRunInProgress;
        return JournalSession::Status::Busy;
    }
    if (attempt.status == LockStatus::Failed) {
        message = LockFailureMessage(journalFolder + L"\\" + kRunLockName, attempt.error);
        return JournalSession::Status::Refused;
    }
    locks.folder = std::move(attempt.lock);
    if (user == UserRegistry::MayChange) {
        const std::wstring sid = RunningUserSid();
        UserLock::Attempt userAttempt = UserLock::Take(sid);
        if (userAttempt.status != LockStatus::Taken) {
            // Dropping the folder's lock here keeps the rule that a refusal leaves no lock held,
            // even though the first lock was taken.
            locks.folder = RunLock();
            message = userAttempt.status == LockStatus::Busy ? std::wstring(kAnotherRunInProgress)
                                                             : LockFailureMessage(UserLockName(sid), userAttempt.error);
            return userAttempt.status == LockStatus::Busy ? JournalSession::Status::Busy : JournalSession::Status::Refused;
        }
        locks.user = std::move(userAttempt.lock);
    }
    return JournalSession::Status::Ready;
}

// The session's status starts as Refused, so a folder that cannot be trusted returns Refused with
// the folder's message and no locks.
JournalSession OpenJournalSession(RunMode mode, std::vector<std::wstring> boxes, JournalPlace place, UserRegistry user) {
    JournalSession session;
    session.folder = OpenJournalFolder(place);
    if (!session.folder.ok()) {
        session.message = RefusalMessage(session.folder);
        return session;
    }
    const std::wstring& folder = session.folder.folder;
    session.status = TakeRunLocks(folder, place, user, session.locks, session.message);
    if (session.status != JournalSession::Status::Ready) return session;
    // What an earlier run ended during its restore point's request left at 0 goes back first, so
    // that this run's own restore point records the value as it truly was.
    if (place == JournalPlace::Machine) SettleFrequencyRecord(session.folder);

    JournalHeader header;
    header.start = NowUtc();
    header.kind = JournalKind(mode);
    header.build = kThisBuild;
    header.userSid = RunningUserSid();
    header.boxes = std::move(boxes);
    // Under the lock: no other run can take this id.
    const JournalTime id = NextRunId(folder);
    // One descriptor serves both the journal's opener and the side-file writer, so the journal and
    // its side files in one folder get the same owner and access list.
    const wchar_t* sddl = JournalFileSddl(place);
    session.journal = std::make_unique<RunJournal>(
        header, id, JournalFileOpener(folder, id, sddl),
        [folder, sddl](const std::wstring& name, std::string_view bytes) {
            return WriteNewFile(folder + L"\\" + name, bytes, sddl);
        });
    return session;
}

}  // namespace vorlisk
