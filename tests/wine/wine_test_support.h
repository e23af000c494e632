// Small helpers shared by the tests that run under Wine against the real API.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/base/text.h"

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

// Registry paths and value names compare without regard to case, as Windows compares them.
inline std::wstring AsciiLowered(std::wstring s) {
    for (wchar_t& c : s) c = AsciiLower(c);
    return s;
}

// A line's tab-separated fields, as `vorlisk-cli plan` prints them; an empty line is one empty field.
inline std::vector<std::wstring> TabFields(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::wstring::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace vorlisk::testing
