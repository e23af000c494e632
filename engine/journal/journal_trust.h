// Whether the journal's folder may be trusted: an elevated run later acts on what it reads there,
// and the journal holds users' old values. Portable: the facts about each folder come through
// FolderSecurity; engine/windows/journal/journal_folder.h reads them from Windows.
//
// The machine's folder trusts Administrators and SYSTEM only. Under UAC the elevated administrator
// and the same person's unelevated programs share one user SID, so the running user counts only
// where no unelevated process of theirs can exist (UAC off, the built-in Administrator, SYSTEM), or
// where the file system keeps no access lists at all (then nothing can be protected anyway).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlisk {

inline constexpr const wchar_t* kAnotherRunInProgress = L"Another Vorlisk run is in progress.";

// Where a run keeps its journal: an elevated run (or SYSTEM) in the machine's folder
// (%ProgramData%\Vorlisk\Journal), an unelevated one in the user's own (%LOCALAPPDATA%\Vorlisk\Journal),
// which only an unelevated restore of that user reads.
enum class JournalPlace { Machine, User };

// Who an owner or an access entry names, as far as trust goes.
enum class Principal { Administrators, System, RunningUser, Other };

// Access rights, as winnt.h numbers them, that let their holder change a file or folder, its
// contents, its access list or its owner.
inline constexpr std::uint32_t kWriteCapableRights =
    0x0002 /*FILE_WRITE_DATA, FILE_ADD_FILE*/ | 0x0004 /*FILE_APPEND_DATA, FILE_ADD_SUBDIRECTORY*/ |
    0x0010 /*FILE_WRITE_EA*/ | 0x0040 /*FILE_DELETE_CHILD*/ | 0x0100 /*FILE_WRITE_ATTRIBUTES*/ |
    0x00010000 /*DELETE*/ | 0x00040000 /*WRITE_DAC*/ | 0x00080000 /*WRITE_OWNER*/ |
    0x02000000 /*MAXIMUM_ALLOWED*/ | 0x10000000 /*GENERIC_ALL*/ | 0x40000000 /*GENERIC_WRITE*/;

struct AccessEntry {
    Principal who = Principal::Other;
    bool allow = true;       // an allowing entry; false: a denying one
    std::uint32_t mask = 0;  // the rights it names
};

// What a folder or file says about itself. Entries that apply only to children are left out.
struct SecurityFacts {
    bool reparsePoint = false;  // a link, junction or other reparse point
    Principal owner = Principal::Other;
    std::optional<std::vector<AccessEntry>> dacl;  // nothing: no access list at all, everyone may do anything
    std::uint32_t links = 1;    // names the file has: a hard link elsewhere lets its other owner change it
};

enum class Trust { Trusted, ReparsePoint, UntrustedOwner, OthersCanWrite, Unreadable, NotCreated, HardLinked };
const wchar_t* TrustReason(Trust trust);  // why a path is refused, as the message names it

// The running process's token, as TOKEN_ELEVATION_TYPE tells it: Default where no split token
// exists (UAC off, the built-in Administrator, SYSTEM, a standard user), Full for the elevated half
// of a split token, Limited for the unelevated half; Unknown when it cannot be read.
enum class Elevation { Default, Full, Limited, Unknown };

// Who may own and write our folders and files besides Administrators and SYSTEM.
struct TrustRules {
    bool runningUserCounts = false;
    friend bool operator==(const TrustRules&, const TrustRules&) = default;
};
// The user's own folder: the user, as always. The machine's: the running user only where no
// unelevated process of theirs can exist, or where the file system keeps no access lists.
TrustRules RulesFor(JournalPlace place, Elevation elevation, bool accessListsKept);

// A folder or file of our own (Vorlisk, Journal, a journal): not a reparse point, one name only,
// owned by Administrators, SYSTEM (or the running user where the rules count them), and no allowing
// entry gives anyone else a right to change it. Denying entries are not weighed against allowing
// ones: an allowance to others refuses.
Trust DecideTrust(const SecurityFacts& facts, TrustRules rules);
// Whether a probe folder created with our descriptor (owner Administrators, Administrators and
// SYSTEM alone in its list) reads back so: a file system without access lists (Wine's, FAT) gives
// every file the running user as owner, whatever it was told.
bool KeepsAccessLists(const SecurityFacts& probe);
// A level above ours (%ProgramData%): others may own and write it; only a reparse point refuses.
Trust DecideAncestorTrust(const SecurityFacts& facts);

// The file system, as the journal folder's preparation sees it.
class FolderSecurity {
public:
    virtual ~FolderSecurity() = default;
    // The facts of an existing folder or file, read on a handle opened on the path itself (a link is
    // not followed); nothing when they cannot be read or the path does not exist.
    virtual std::optional<SecurityFacts> Read(const std::wstring& path) = 0;
    virtual bool Exists(const std::wstring& path) = 0;
    // Creates the folder with an access list of its own: Administrators and SYSTEM full control (and,
    // for the user's own folder, that user), nobody else anything. False when it was not created (it
    // may exist now).
    virtual bool CreateProtectedFolder(const std::wstring& path) = 0;
    // Creates a probe folder with that descriptor in `parent`, reads its facts back and removes it;
    // nothing when no probe could be made.
    virtual std::optional<SecurityFacts> ReadProbe(const std::wstring& parent) = 0;
    // Renames the folder last read at `path` to `newName` in its own parent, through the handle it
    // was read on; when refused, takes ownership, replaces its access list and tries once more.
    virtual bool MoveAside(const std::wstring& path, const std::wstring& newName) = 0;
};

// A level of ours that failed its check, renamed out of the way: its journals are never read.
struct MovedAside {
    std::wstring from, to;
    Trust reason = Trust::Trusted;
    friend bool operator==(const MovedAside&, const MovedAside&) = default;
};

struct JournalFolderResult {
    std::wstring folder;   // %ProgramData%\Vorlisk\Journal when trusted
    std::wstring refused;  // otherwise the path that is refused ...
    Trust reason = Trust::Trusted;  // ... and why
    JournalPlace place = JournalPlace::Machine;
    TrustRules rules;               // what the files inside are held to
    bool accessListsKept = true;    // false: the file system cannot protect the folder
    std::vector<MovedAside> movedAside;

    bool ok() const { return reason == Trust::Trusted; }
    // "PATH: REASON", for the message that stops the run.
    std::wstring Message() const;
    // One line per level moved aside: "PATH: REASON; moved aside to NEW, whose journals are not read".
    std::vector<std::wstring> MovedAsideNotes() const;
};

// What PrepareJournalFolder needs to know of the caller.
struct JournalFolderRequest {
    JournalPlace place = JournalPlace::Machine;
    Elevation elevation = Elevation::Unknown;
    std::wstring asideId;  // names a level moved aside: NAME.untrusted-ID (a journal id of now)
};

// Checks every level of `programData` from its first folder below the drive root, then finds or
// creates `Vorlisk` and `Journal` below it and checks each of them (a folder just created too: someone
// may have made it first). A level of ours that fails is moved aside and made anew; where it cannot
// be moved, the run stops.
JournalFolderResult PrepareJournalFolder(const std::wstring& programData, FolderSecurity& security,
                                         const JournalFolderRequest& request);

enum class LockStatus { Taken, Busy, Failed };

// The lock of one user's registry: a named mutex, as it was found when taken.
struct UserLockFacts {
    enum class Open { Created, Existed, Denied, Failed };
    enum class Wait { Acquired, Abandoned, Held, Failed };
    Open open = Open::Failed;
    Principal owner = Principal::Other;  // of the mutex object
    Wait wait = Wait::Failed;
};
// Taken when ours (owned by the user, Administrators or SYSTEM) and free, or left by a killed run;
// someone else's, or held, is busy.
LockStatus DecideUserLock(const UserLockFacts& facts);

}  // namespace vorlisk
