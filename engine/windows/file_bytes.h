// A whole file's bytes and a folder's names, straight from the file API (no streams or filesystem
// library: they would double the programs' size). Windows builds only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace vorlisk {

// The whole file, opened so that others may read it but not write it meanwhile. On failure `error`
// holds the reason, taken before the handle closes.
std::optional<std::string> ReadWholeFile(const std::wstring& path, DWORD& error);

// The names of the files in `folder` (no folders, no "." or ".."); none when it cannot be listed.
std::vector<std::wstring> FileNamesIn(const std::wstring& folder);

}  // namespace vorlisk
