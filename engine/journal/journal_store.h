// The folder of the runs' journals as the command line and the window read it: its files by name,
// and the run lock. Portable: engine/windows/journal/machine_restore.h has this machine's.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorlisk {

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
