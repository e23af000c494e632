// The telemetry block in the system's hosts file. Windows builds only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlisk {

// The hosts file itself: HostsFilePath (system_facts.h); its bytes: ReadHostsFile (target_reads.h).

// Where a rewrite keeps the hosts file's previous bytes while it puts the new file in place: the
// hosts path followed by ".vorlisk-backup". It is removed once the hosts file holds either its new
// bytes or, after a failed replace, its original ones again. Only when the original could not be
// put back (the step then fails) does it stay: it is then the hosts file as it was before the step.
// While that file exists, neither step rewrites the hosts file; both fail instead of overwriting it.
std::wstring HostsBackupPath();

// The file operations that put a rewritten hosts file in place and recover from a failed replace.
// The real ones call ReplaceFileW, MoveFileExW and DeleteFileW; tests pass others to reach the
// failures that only Windows produces.
struct ReplaceOperations {
    // ReplaceFileW(replaced, replacement, backup): 0, or the error it failed with.
    unsigned long (*replace)(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup);
    // Renames `from` to `to`, which must not exist.
    bool (*move)(const wchar_t* from, const wchar_t* to);
    bool (*remove)(const wchar_t* path);
};
const ReplaceOperations& RealReplaceOperations();

// Both absorb every error. Their result says whether the step took effect: AddHostsBlock is false
// when the file could not be read or the block could not be saved; RemoveHostsBlock is false when
// the file exists but could not be read, or a block was found and the file could not be saved.
// A file that is not there holds no block: removing it takes effect, adding it does not.
bool AddHostsBlock();
bool RemoveHostsBlock();
bool AddHostsBlock(const ReplaceOperations& operations);
bool RemoveHostsBlock(const ReplaceOperations& operations);

// The hosts file's bytes replaced whole, as safely as the steps replace them (a restore's old
// bytes); a file that is not there is created. False when it was not done.
bool ReplaceHostsFile(std::string_view bytes);
bool ReplaceHostsFile(std::string_view bytes, const ReplaceOperations& operations);

}  // namespace vorlisk
