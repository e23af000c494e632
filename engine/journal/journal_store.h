// The folder of the runs' journals as the command line and the window read it: every name of its
// files, the files by name, and the run lock. Portable: engine/windows/journal/machine_restore.h has
// this machine's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/journal/journal.h"

namespace vorlisk {

// Every file of the journal folder, by name. A run's journal and the hosts file's bytes before it
// are named by the run's id (20261215-083015-123.journal, 20261215-083015-123.hosts); the run lock
// and the record of a restore-point request have one name each; a file or folder that could not be
// trusted is moved aside as NAME.untrusted-ID.
inline constexpr const wchar_t* kJournalExtension = L".journal";
inline constexpr const wchar_t* kHostsCopyExtension = L".hosts";
inline constexpr const wchar_t* kRunLockName = L"run.lock";
inline constexpr const wchar_t* kFrequencyRecordName = L"restore-point.pending";
inline constexpr const wchar_t* kMovedAsideInfix = L".untrusted-";

std::wstring JournalFileName(const JournalTime& start);
std::wstring HostsSideFileName(const JournalTime& start);
// The journal's file of a run id; the part of a name before ".journal" (nothing for another file).
std::wstring JournalFileName(std::wstring_view id);
std::optional<std::wstring> JournalNameStem(std::wstring_view name);

// The folder of the runs' journals, as `runs` reads and prunes it; the Windows build's is this
// machine's trusted %ProgramData%\Vorlisk\Journal.
class JournalStore {
public:
    enum class Lock { Taken, Busy, Failed };

    virtual ~JournalStore() = default;
    // The names of the files in the folder.
    virtual std::vector<std::wstring> Names() = 0;
    // A file's bytes; nothing when it cannot be read or is not to be trusted.
    virtual std::optional<std::string> Read(const std::wstring& name) = 0;
    virtual bool Remove(const std::wstring& name) = 0;
    // What a lock is for: the journals alone (pruning them), or a restore, which may change the
    // user's registry and so holds that user's lock too.
    enum class LockFor { Journals, Restore };
    // The run lock, held from a Taken answer for as long as the store lives.
    virtual Lock TakeLock(LockFor what) = 0;
};

}  // namespace vorlisk
