/*
 * Reads and writes on/off settings in the settings section of an ini file beside the executable,
 * through Windows' private-profile functions. Every read goes through a buffer that grows until
 * the whole answer fits, and key lookups fetch all key names of the section, then compare them
 * ordinally without case. The functions taking no path resolve the file beside the executable
 * again on each call.
 */
#include "app/selection_settings.h"

#include <windows.h>

#include <vector>

#include "app/controls.h"
#include "engine/selection_file.h"

namespace vorlisk {

namespace {

std::string Utf8(const std::wstring& text) {
    // With length -1 the first call returns the size including the null; 0 (failure) or 1 (empty
    // text) give an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    // Drops the null the conversion wrote at the end.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Calls GetPrivateProfileStringW with a buffer that grows until the answer fits.
std::wstring ProfileString(const std::wstring& path, const wchar_t* key) {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD n = GetPrivateProfileStringW(kSettingsSection, key, L"", buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), path.c_str());
        // A full buffer is reported as size-1 (one value) or size-2 (a list of names).
        if (n + 2 < buffer.size()) return std::wstring(buffer.data(), key ? n : n + 1);
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

std::wstring SettingsPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // On failure the bare file name is used, relative to the current folder.
        if (n == 0) return kSettingsFileName;
        // n equal to the buffer size means the path was cut, so the buffer doubles and the call
        // repeats.
        if (n < buffer.size()) {
            std::wstring exe(buffer.data(), n);
            // Cuts after the last backslash or drive colon: "C:\Tools\v.exe" gives "C:\Tools\"
            // followed by the settings file name.
            const size_t cut = exe.find_last_of(L"\\:");
            return (cut == std::wstring::npos ? std::wstring() : exe.substr(0, cut + 1)) + kSettingsFileName;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void WriteSettingIn(const std::wstring& path, const std::wstring& key, bool value) {
    // A failed write throws, naming the path in UTF-8.
    if (!WritePrivateProfileStringW(kSettingsSection, key.c_str(), value ? L"1" : L"0", path.c_str()))
        throw SettingsWriteError("Unable to write to " + Utf8(path));
}

std::vector<std::wstring> SettingKeysIn(const std::wstring& path) {
    // The section's key names, each ended by a null.
    const std::wstring names = ProfileString(path, nullptr);
    std::vector<std::wstring> keys;
    // Splits on nulls, skipping empty pieces such as the one after the final name's null.
    for (size_t start = 0; start < names.size();) {
        const size_t end = names.find(L'\0', start);
        std::wstring name = names.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!name.empty()) keys.push_back(std::move(name));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return keys;
}

bool HasSettingKey(const std::vector<std::wstring>& keys, const std::wstring& key) {
    for (const std::wstring& name : keys)
        if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), key.c_str(),
                                 static_cast<int>(key.size()), TRUE) == CSTR_EQUAL)
            return true;
    return false;
}

bool SettingExistsIn(const std::wstring& path, const std::wstring& key) {
    return HasSettingKey(SettingKeysIn(path), key);
}

std::wstring ReadSettingTextIn(const std::wstring& path, const std::wstring& key) {
    return ProfileString(path, key.c_str());
}

bool ReadSettingIn(const std::wstring& path, const std::wstring& key) {
    // A missing key reads as empty text, its tick decided by SettingTicks.
    return SettingTicks(ReadSettingTextIn(path, key));
}

void WriteSetting(const std::wstring& key, bool value) { WriteSettingIn(SettingsPath(), key, value); }
bool SettingExists(const std::wstring& key) { return SettingExistsIn(SettingsPath(), key); }
bool ReadSetting(const std::wstring& key) { return ReadSettingIn(SettingsPath(), key); }

}  // namespace vorlisk
