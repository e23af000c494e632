// Small helpers shared by the tests that run under Wine against the real API.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vorlisk::testing {

// A fresh, empty folder below the prefix's temporary folder.
inline std::wstring FreshTempFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"vorlisk-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

inline bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace vorlisk::testing
