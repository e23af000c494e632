// Whether the journal's folder may be trusted: an elevated run later acts on what it reads there,
// and the journal holds users' old values. Portable: the facts about each folder come through
// FolderSecurity; engine/windows/journal_folder.h reads them from Windows.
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
};

enum class Trust { Trusted, ReparsePoint, UntrustedOwner, OthersCanWrite, Unreadable, NotCreated };
const wchar_t* TrustReason(Trust trust);  // why a path is refused, as the message names it

// A folder or file of our own (Vorlisk, Journal, a journal): not a reparse point, owned by
// Administrators, SYSTEM or the running user, and no allowing entry gives anyone else a right to
// change it. Denying entries are not weighed against allowing ones: an allowance to others refuses.
Trust DecideTrust(const SecurityFacts& facts);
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
};

struct JournalFolderResult {
    std::wstring folder;   // %ProgramData%\Vorlisk\Journal when trusted
    std::wstring refused;  // otherwise the path that is refused ...
    Trust reason = Trust::Trusted;  // ... and why

    bool ok() const { return reason == Trust::Trusted; }
    // "PATH: REASON", for the message that stops the run.
    std::wstring Message() const;
};

// Checks every level of `programData` from its first folder below the drive root, then finds or
// creates `Vorlisk` and `Journal` below it and checks each of them (a folder just created too: someone
// may have made it first).
JournalFolderResult PrepareJournalFolder(const std::wstring& programData, FolderSecurity& security);

}  // namespace vorlisk
