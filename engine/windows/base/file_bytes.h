// A whole file's bytes and a folder's names, straight from the file API (no streams or filesystem
// library: they would double the programs' size). Windows builds only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/windows/base/handle.h"

namespace vorlisk {

// The whole file, opened so that others may do what `share` allows meanwhile (by default read it,
// not write it). On failure `error` holds the reason, taken before the handle closes.
std::optional<std::string> ReadWholeFile(const std::wstring& path, DWORD& error, DWORD share = FILE_SHARE_READ);
// The whole of a file opened already (for reading, at its start), so that what was checked on the
// handle is what is read.
std::optional<std::string> ReadWholeFile(const Handle& file, DWORD& error);

// A whole file in memory, held open meanwhile: shared for reading and for being renamed
// (ReplaceFileW moves it aside) but not for writing, so that its bytes cannot change. A large file
// is seen through a read-only view instead of being copied: at a million lines, the fresh memory of
// a copy costs more than the rest of a rewrite, while for a small file setting up the view costs
// more than the copy. Windows does not delete a file while a view of it exists: Release() first.
class FileView {
public:
    static constexpr std::size_t kViewedFrom = std::size_t{1} << 20;

    // Check with operator bool; on failure `error` holds the reason.
    FileView(const std::wstring& path, DWORD& error);
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    explicit operator bool() const { return open_; }
    std::string_view Bytes() const { return view_ ? std::string_view(static_cast<const char*>(view_.Get()), size_) : copy_; }
    // Ends the view and closes the file; Bytes() is empty after.
    void Release();

private:
    Handle file_, mapping_;
    MappedView view_;  // declared after the handles, so that it ends first
    std::size_t size_ = 0;
    std::string copy_;  // a small file's bytes
    bool open_ = false;
};

// The names of the files in `folder` (no folders, no "." or ".."); none when it cannot be listed.
std::vector<std::wstring> FileNamesIn(const std::wstring& folder);

}  // namespace vorlisk
