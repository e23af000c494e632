/*
 * Opens a run's journal session in order: trusted folder, run lock, settling of any leftover
 * restore-point record, then the RunJournal. Any failure returns early with status Busy or Refused
 * and a message, before any journal file is created. Settling runs only under the lock.
 */
#include "engine/windows/journal_session.h"

#include <windows.h>

#include "engine/windows/restore_point.h"

namespace vorlisk {

std::wstring RefusalMessage(const JournalFolderResult& folder) {
    return L"The run's journal cannot be kept: " + folder.Message() + L". Nothing was changed.";
}

std::wstring LockFailureMessage(const std::wstring& folder, unsigned long error) {
    // For example, folder C:\ProgramData\Vorlisk\Journal with error 5 gives "…\run.lock: cannot be
    // opened (error 5). Nothing was changed."
    return L"The run's journal cannot be kept: " + folder + L"\\run.lock: cannot be opened (error " +
           std::to_wstring(error) + L"). Nothing was changed.";
}

JournalSession OpenJournalSession(RunKind kind, std::vector<std::wstring> boxes, JournalPlace place) {
    JournalSession session;
    const JournalFolderResult folder = OpenJournalFolder(place);
    if (!folder.ok()) {
        session.message = RefusalMessage(folder);
        return session;
    }
    // The folder is kept even when the lock then fails.
    session.folder = folder.folder;
    RunLock::Attempt attempt = RunLock::Take(folder.folder);
    if (attempt.status == RunLock::Status::Busy) {
        session.status = JournalSession::Status::Busy;
        session.message = kAnotherRunInProgress;
        return session;
    }
    if (attempt.status == RunLock::Status::Failed) {
        session.message = LockFailureMessage(folder.folder, attempt.error);
        return session;
    }
    // The session owns the lock, so it is held for as long as the session lives.
    session.lock = std::move(attempt.lock);
    // What an earlier run ended during its restore point's request left at 0 goes back first, so
    // that this run's own restore point records the value as it truly was.
    if (place == JournalPlace::Machine) SettleFrequencyRecord(folder.folder);

    JournalHeader header;
    header.start = NowUtc();
    header.kind = kind;
    // Any build other than X64 is recorded as X86.
    header.build = kThisBuild == BuildVariant::X64 ? Build::X64 : Build::X86;
    header.userSid = RunningUserSid();
    header.boxes = std::move(boxes);
    // The journal file is created only by the opener. Side files go beside it, and their writer
    // refuses to overwrite.
    session.journal = std::make_unique<RunJournal>(
        header, JournalFileOpener(folder.folder, header.start),
        [folder = folder.folder](const std::wstring& name, std::string_view bytes) {
            return WriteNewFile(folder + L"\\" + name, bytes);
        });
    // Ready only once the lock and the journal both exist.
    session.status = JournalSession::Status::Ready;
    return session;
}

}  // namespace vorlisk
