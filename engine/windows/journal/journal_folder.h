// Where the journals live and how they are written: %ProgramData%\Vorlisk\Journal, trusted only
// when nobody but administrators and SYSTEM can change it (engine/journal/journal_trust.h has the rules);
// the run lock beside the journals and the lock of the user's registry; journal files created once,
// never overwritten, flushed to disk, and read through one trusted open. Windows builds only.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/journal/journal.h"
#include "engine/journal/journal_trust.h"
#include "engine/windows/base/handle.h"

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
// FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS (kept, to move that very folder aside),
// folders created from `sddl`.
class WindowsFolderSecurity : public FolderSecurity {
public:
    explicit WindowsFolderSecurity(std::wstring sddl = kJournalFolderSddl) : sddl_(std::move(sddl)) {}
    std::optional<SecurityFacts> Read(const std::wstring& path) override;
    bool Exists(const std::wstring& path) override;
    bool CreateProtectedFolder(const std::wstring& path) override;
    std::optional<SecurityFacts> ReadProbe(const std::wstring& parent) override;
    bool MoveAside(const std::wstring& path, const std::wstring& newName) override;

private:
    void Forget();  // the level read is gone from its place: never rename it again

    std::wstring sddl_;
    std::wstring readPath_;
    Handle read_;  // the last level read, open for renaming where the system allowed it
};

// The running process's elevation type; Unknown when the token cannot say.
Elevation RunningElevation();

// %ProgramData%\Vorlisk\Journal (or, for JournalPlace::User, %LOCALAPPDATA%\Vorlisk\Journal), found
// or created, every level checked by the same rules; a level of the machine's that fails is moved aside.
JournalFolderResult OpenJournalFolder(JournalPlace place = JournalPlace::Machine);

// The descriptor of every file Vorlisk creates in a journal folder: the machine's own (never the
// token's default owner, which may be the creating user), or nothing (inherited) in the user's.
const wchar_t* JournalFileSddl(JournalPlace place);

// A journal or side file of a trusted folder: opened once, not following a reparse point and with
// nobody writing meanwhile; its owner, access list, reparse attribute and link count checked on that
// handle and its bytes read from it. Nothing when it is not to be trusted or cannot be read.
std::optional<std::string> ReadTrustedJournalFile(const std::wstring& path, TrustRules rules);

// The running user's SID as text (S-1-5-21-...); empty when it cannot be read.
std::wstring RunningUserSid();
// Now, in UTC.
JournalTime NowUtc();

// What taking a lock gave: the lock itself only when Taken; otherwise the error where one failed.
template <class Lock>
struct LockAttempt {
    LockStatus status = LockStatus::Failed;
    Lock lock;
    DWORD error = 0;
};

// One run at a time: `run.lock` in the journal folder, opened without sharing and deleted by the
// system when its handle closes, also when the run is killed. Move-only; released when destroyed.
class RunLock {
public:
    using Status = LockStatus;
    using Attempt = LockAttempt<RunLock>;

    // Busy (another run holds it: kAnotherRunInProgress) or Failed (with the error) leave `lock` empty.
    // The file gets `sddl` when it is created (JournalFileSddl; null: inherited).
    static Attempt Take(const std::wstring& journalFolder, const wchar_t* sddl = kJournalFolderSddl);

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

// One run at a time per user, whatever its journal folder: the window's elevated run and a logon
// script's `apply --scope user` change the same HKEY_CURRENT_USER. A mutex Global\Vorlisk.user.SID
// (Global: two sign-ins of one user share one hive) with a list of its own (that SID, Administrators,
// SYSTEM); never a file in the user's folder, which an elevated open could be redirected from.
// Taken and released on one thread: a mutex belongs to the thread that waited for it.
class UserLock {
public:
    using Attempt = LockAttempt<UserLock>;
    static Attempt Take(const std::wstring& userSid);

    UserLock() = default;
    bool Held() const { return static_cast<bool>(mutex_); }

private:
    explicit UserLock(HeldMutex mutex) : mutex_(std::move(mutex)) {}
    HeldMutex mutex_;
};

// The name of a user's lock.
std::wstring UserLockName(const std::wstring& userSid);

// A journal file of the trusted folder: created new (never an existing file), written at its end,
// flushed with FlushFileBuffers.
class JournalFile : public JournalSink {
public:
    // Nothing when the file exists or cannot be created; `error` then holds the reason. The file gets
    // `sddl` (JournalFileSddl; null: inherited from its folder).
    static std::unique_ptr<JournalFile> CreateNew(const std::wstring& path, const wchar_t* sddl = kJournalFolderSddl,
                                                  DWORD* error = nullptr);

    bool Write(std::string_view bytes) override;
    bool Flush() override;

private:
    explicit JournalFile(Handle file) : file_(std::move(file)) {}
    Handle file_;
};

// The opener a run hands to JournalWriter: FOLDER\ID.journal, created at the first flush.
JournalWriter::Opener JournalFileOpener(const std::wstring& journalFolder, const JournalTime& id,
                                        const wchar_t* sddl = kJournalFolderSddl);

// Writes a new file with these bytes and flushes it (the hosts file's side copy); false when it
// exists already or could not be written whole.
bool WriteNewFile(const std::wstring& path, std::string_view bytes, const wchar_t* sddl = kJournalFolderSddl);

// The id of a run that takes the lock now: the later of now and the newest id in the folder plus a
// millisecond, so that ids never collide and sort in the order runs took the lock.
JournalTime NextRunId(const std::wstring& journalFolder);

}  // namespace vorlisk
