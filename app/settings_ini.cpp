/*
 * Reads and writes the settings and options sections of the ini file in the program's folder. A
 * file that starts with a UTF-8 byte-order mark is read as bytes, decoded, searched or changed as
 * text, then written whole beside the target and moved over it; any other file goes through
 * Windows' private-profile functions. Each public read or write checks for the mark again, so a
 * file may change form between calls. A missing key reads as empty text, false or nullopt
 * depending on the call.
 */
#include "app/settings_ini.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "app/controls.h"
#include "engine/base/text.h"
#include "engine/settings/languages.h"
#include "engine/settings/selection_file.h"
#include "engine/windows/base/file_bytes.h"
#include "engine/windows/base/handle.h"
#include "engine/windows/base/system_facts.h"

namespace vorlisk {

namespace {

// Calls GetPrivateProfileStringW with a buffer that grows until the answer fits.
std::wstring ProfileString(const std::wstring& path, const wchar_t* key, const wchar_t* section = kSettingsSection) {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD n = GetPrivateProfileStringW(section, key, L"", buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), path.c_str());
        // A full buffer is reported as size-1 (one value) or size-2 (a list of names).
        if (n + 2 < buffer.size()) return std::wstring(buffer.data(), key ? n : n + 1);
        buffer.resize(buffer.size() * 4);
    }
}

// The file's bytes when it starts with a UTF-8 byte-order mark: Windows' private-profile functions
// would not find a section on its first line, nor update one (they would add a second).
std::optional<std::string> Utf8MarkedFile(const std::wstring& path) {
    // Shared for writing and deleting too: reading never locks the user's file.
    DWORD error = 0;
    std::optional<std::string> bytes =
        ReadWholeFile(path, error, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    // A file that cannot be read, or does not begin with the mark, takes the private-profile path.
    if (!bytes || bytes->compare(0, kUtf8Mark.size(), kUtf8Mark) != 0) return std::nullopt;
    return bytes;
}

// Such a file's text; empty when it is no valid UTF-8, which leaves every box at its default.
std::wstring Utf8FileText(const std::string& bytes) {
    DecodedSettings decoded = DecodeSettingsFile(bytes);
    // A decoding error drops all the text, so every lookup in it misses.
    return decoded.error.empty() ? std::move(decoded.text) : std::wstring();
}

// A new file beside the target, flushed, then moved over it in one step.
class ReplacementBeside final : public FileReplacement {
public:
    explicit ReplacementBeside(std::wstring path) : path_(std::move(path)) {}
    ~ReplacementBeside() override { RemoveNew(); }
    ReplacementBeside(const ReplacementBeside&) = delete;
    ReplacementBeside& operator=(const ReplacementBeside&) = delete;

    bool CreateBeside() override {
        // Either slash ends the folder; a bare name uses the current folder.
        const size_t cut = path_.find_last_of(L"\\/");
        const std::wstring folder = cut == std::wstring::npos ? L"." : path_.substr(0, cut);
        // With 0 as its number GetTempFileNameW creates an empty file of a unique name, so
        // created_ is set before opening: the destructor then deletes it even if CreateFileW
        // fails.
        if (GetTempFileNameW(folder.c_str(), L"vlk", 0, temporary_) == 0) return false;
        created_ = true;
        *file_.Receive() =
            CreateFileW(temporary_, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return static_cast<bool>(file_);
    }

    bool Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            DWORD written = 0;
            // Chunks of at most 1 GiB keep each size within a DWORD; a short write advances by
            // what was written, and nothing written counts as failure.
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
            if (!WriteFile(file_.Get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
            bytes.remove_prefix(written);
        }
        // Flushed before the move, so the new content is on disk when it replaces the target.
        return FlushFileBuffers(file_.Get()) != FALSE;
    }

    bool TakePlace() override {
        // No handle of this object stays open on the file that takes the target's name.
        file_.Reset();
        if (!MoveFileExW(temporary_, path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return false;
        // Once moved, the temporary name no longer exists, so the destructor must not delete it.
        created_ = false;
        return true;
    }

    void RemoveNew() override {
        file_.Reset();
        // Deletes the temporary only while it has not taken the target's place; a second call does
        // nothing more.
        if (created_) DeleteFileW(temporary_);
        created_ = false;
    }

private:
    std::wstring path_;
    wchar_t temporary_[MAX_PATH + 1] = {};
    bool created_ = false;
    Handle file_;
};

SettingsWriteError UnableToWrite(const std::wstring& path) { return SettingsWriteError("Unable to write to " + ToUtf8(path)); }

}  // namespace

std::wstring SettingsPath() { return ProgramFolder() + kSettingsFileName; }

void WriteSettingsIn(const std::wstring& path, const std::vector<std::pair<std::wstring, bool>>& states) {
    // A marked file has every state set in its text at once and is replaced whole; a failed
    // replacement throws.
    if (const std::optional<std::string> bytes = Utf8MarkedFile(path)) {
        ReplacementBeside replacement(path);
        if (!ReplaceFileWhole(replacement, SetSettingsInUtf8File(*bytes, states))) throw UnableToWrite(path);
        return;
    }
    // One write per key: a failure throws after the keys before it were written.
    for (const auto& [key, value] : states)
        if (!WritePrivateProfileStringW(kSettingsSection, key.c_str(), value ? L"1" : L"0", path.c_str()))
            throw UnableToWrite(path);
}

void WriteSettingIn(const std::wstring& path, const std::wstring& key, bool value) {
    WriteSettingsIn(path, {{key, value}});
}

namespace {

std::vector<std::wstring> PlatformKeyNames(const std::wstring& path) {
    // The section's key names, each ended by a null.
    const std::wstring names = ProfileString(path, nullptr);
    std::vector<std::wstring> keys;
    for (size_t start = 0; start < names.size();) {
        const size_t end = names.find(L'\0', start);
        std::wstring name = names.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!name.empty()) keys.push_back(std::move(name));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return keys;
}

}  // namespace

std::vector<std::wstring> SettingKeysIn(const std::wstring& path) {
    // Keys of a marked file come from its decoded text; an undecodable file has none.
    if (const std::optional<std::string> bytes = Utf8MarkedFile(path))
        return ProfileKeyNames(Utf8FileText(*bytes), kSettingsSection);
    return PlatformKeyNames(path);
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
    // A missing key gives empty text on both paths.
    if (const std::optional<std::string> bytes = Utf8MarkedFile(path))
        return FindProfileValue(Utf8FileText(*bytes), kSettingsSection, key).value_or(L"");
    return ProfileString(path, key.c_str());
}

bool ReadSettingIn(const std::wstring& path, const std::wstring& key) {
    return SettingTicks(ReadSettingTextIn(path, key));
}

std::vector<std::optional<bool>> ReadSettingsIn(const std::wstring& path, const std::vector<std::wstring>& keys) {
    std::vector<std::optional<bool>> states;
    states.reserve(keys.size());
    // A marked file is read and decoded once for all keys.
    if (const std::optional<std::string> bytes = Utf8MarkedFile(path)) {
        const std::wstring text = Utf8FileText(*bytes);
        for (const std::wstring& key : keys) {
            const std::optional<std::wstring> value = FindProfileValue(text, kSettingsSection, key);
            states.push_back(value ? std::optional<bool>(SettingTicks(*value)) : std::nullopt);
        }
        return states;
    }
    // Key names are read once; only keys present are read, so a missing key gives nullopt rather
    // than the tick of empty text.
    const std::vector<std::wstring> names = PlatformKeyNames(path);
    for (const std::wstring& key : keys)
        states.push_back(HasSettingKey(names, key) ? std::optional<bool>(SettingTicks(ProfileString(path, key.c_str())))
                                                   : std::nullopt);
    return states;
}

std::optional<std::wstring> ReadOptionIn(const std::wstring& path, const std::wstring& key) {
    std::wstring value;
    // The same two paths, in the options section.
    if (const std::optional<std::string> bytes = Utf8MarkedFile(path))
        value = FindProfileValue(Utf8FileText(*bytes), kOptionsSection, key).value_or(L"");
    else
        value = ProfileString(path, key.c_str(), kOptionsSection);
    // Empty and missing mean the same: nothing chosen.
    if (value.empty()) return std::nullopt;
    return value;
}

void WriteOptionIn(const std::wstring& path, const std::wstring& key, const std::wstring& value) {
    // The same two paths as WriteSettingsIn, in the options section and with text values.
    if (const std::optional<std::string> bytes = Utf8MarkedFile(path)) {
        ReplacementBeside replacement(path);
        if (!ReplaceFileWhole(replacement, SetProfileValuesInUtf8File(*bytes, kOptionsSection, {{key, value}})))
            throw UnableToWrite(path);
        return;
    }
    // An empty value is written as empty text, which ReadOptionIn reads back as nothing chosen.
    if (!WritePrivateProfileStringW(kOptionsSection, key.c_str(), value.c_str(), path.c_str())) throw UnableToWrite(path);
}

}  // namespace vorlisk
