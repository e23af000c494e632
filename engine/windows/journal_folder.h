// Where the journals live and how they are written: %ProgramData%\Vorlisk\Journal, trusted only
// when nobody but administrators, SYSTEM and the running user can change it; the run lock beside the
// journals; journal files created once, never overwritten, flushed to disk. Windows builds only.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/journal.h"
#include "engine/journal_trust.h"
#include "engine/windows/handle.h"

namespace vorlisk {

// The folders Vorlisk creates: owner Administrators (O:BA), group Administrators, and a protected
// access list (P: nothing inherited from %ProgramData%, whose Users entry may create files) with
// full control for Administrators (BA) and SYSTEM (SY), passed on to every folder and file below
// (OICI). No entry names anyone else, so other users can neither read nor change a journal.
inline constexpr const wchar_t* kJournalFolderSddl = L"O:BAG:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// The user's own folders: the owner is whoever creates them (the user, unelevated), with a protected
// access list giving full control to the user's SID, SYSTEM and Administrators, passed on below.
std::wstring UserJournalFolderSddl(const std::wstring& userSid);

// %ProgramData% (SHGetKnownFolderPath(FOLDERID_ProgramData)); nothing when it cannot be found.
std::optional<std::wstring> ProgramDataFolder();
// %LOCALAPPDATA% (FOLDERID_LocalAppData), likewise.
std::optional<std::wstring> LocalAppDataFolder();

// The real file system behind PrepareJournalFolder: facts read on a handle opened with
// FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, folders created from `sddl`.
class WindowsFolderSecurity : public FolderSecurity {
public:
    explicit WindowsFolderSecurity(std::wstring sddl = kJournalFolderSddl) : sddl_(std::move(sddl)) {}
    std::optional<SecurityFacts> Read(const std::wstring& path) override;
    bool Exists(const std::wstring& path) override;
    bool CreateProtectedFolder(const std::wstring& path) override;

private:
    std::wstring sddl_;
};

// %ProgramData%\Vorlisk\Journal (or, for JournalPlace::User, %LOCALAPPDATA%\Vorlisk\Journal), found
// or created, every level checked by the same rules.
JournalFolderResult OpenJournalFolder(JournalPlace place = JournalPlace::Machine);
// An existing journal (or side file) is read only when this says Trusted.
Trust CheckJournalFile(const std::wstring& path);

// The running user's SID as text (S-1-5-21-...); empty when it cannot be read.
std::wstring RunningUserSid();
// Now, in UTC.
JournalTime NowUtc();

// One run at a time: `run.lock` in the journal folder, opened without sharing and deleted by the
// system when its handle closes, also when the run is killed. Move-only; released when destroyed.
class RunLock {
public:
    enum class Status { Taken, Busy, Failed };
    struct Attempt;

    // Busy (another run holds it: kAnotherRunInProgress) or Failed (with the error) leave `lock` empty.
    static Attempt Take(const std::wstring& journalFolder);

    RunLock() = default;
    RunLock(RunLock&&) = default;
    RunLock& operator=(RunLock&&) = default;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    bool Held() const { return static_cast<bool>(file_); }

private:
    explicit RunLock(Handle file) : file_(std::move(file)) {}
    Handle file_;
};

struct RunLock::Attempt {
    Status status = Status::Failed;
    RunLock lock;
    DWORD error = 0;
};

// A journal file of the trusted folder: created new (never an existing file), written at its end,
// flushed with FlushFileBuffers.
class JournalFile : public JournalSink {
public:
    // Nothing when the file exists or cannot be created; `error` then holds the reason.
    static std::unique_ptr<JournalFile> CreateNew(const std::wstring& path, DWORD* error = nullptr);

    bool Write(std::string_view bytes) override;
    bool Flush() override;

private:
    explicit JournalFile(Handle file) : file_(std::move(file)) {}
    Handle file_;
};

// The opener a run hands to JournalWriter: FOLDER\ID.journal, created at the first flush.
JournalWriter::Opener JournalFileOpener(const std::wstring& journalFolder, const JournalTime& start);

// Writes a new file with these bytes and flushes it (the hosts file's side copy); false when it
// exists already or could not be written whole.
bool WriteNewFile(const std::wstring& path, std::string_view bytes);

}  // namespace vorlisk
