// Settings.ini beside the executable, through the private-profile functions; a file with a UTF-8
// byte-order mark is read and rewritten by the engine instead (Windows' private-profile functions do
// not look behind that mark). Each call opens the file for that one operation; nothing is cached
// beyond what a caller keeps (SettingKeysIn). Windows builds only.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vorlisk {

// The file could not be written: "Unable to write to <path>".
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The executable's folder (up to and including its last backslash or colon) + "Settings.ini".
std::wstring SettingsPath();

// Key `key` of section "Settings" as "1" or "0"; throws SettingsWriteError when it cannot be written.
void WriteSettingIn(const std::wstring& path, const std::wstring& key, bool value);
// Every key in turn, as WriteSettingIn does; a file with a UTF-8 mark is rewritten once, whole, or
// not at all. Throws SettingsWriteError at the first failure.
void WriteSettingsIn(const std::wstring& path, const std::vector<std::pair<std::wstring, bool>>& states);
// True when section "Settings" holds the key, whatever its value (an empty one included).
bool SettingExistsIn(const std::wstring& path, const std::wstring& key);
// The key names of section "Settings", read once: for a whole selection, where SettingExistsIn
// would read the file again for every key.
std::vector<std::wstring> SettingKeysIn(const std::wstring& path);
// Whether `keys` (from SettingKeysIn) hold `key`; letter case does not count.
bool HasSettingKey(const std::vector<std::wstring>& keys, const std::wstring& key);
// The raw value, as GetPrivateProfileStringW gives it; empty when missing.
std::wstring ReadSettingTextIn(const std::wstring& path, const std::wstring& key);
// The key's value read as a whole number: true when it is one and not zero.
bool ReadSettingIn(const std::wstring& path, const std::wstring& key);
// LoadSelection's read: each key's state where the file holds the key, nothing where it does not;
// the file is looked at once, not once per key.
std::vector<std::optional<bool>> ReadSettingsIn(const std::wstring& path, const std::vector<std::wstring>& keys);

// A key of section "Options" (the interface language); nullopt when missing or empty. The section
// "Settings" is neither read nor written by these two.
std::optional<std::wstring> ReadOptionIn(const std::wstring& path, const std::wstring& key);
// Throws SettingsWriteError when the file cannot be written.
void WriteOptionIn(const std::wstring& path, const std::wstring& key, const std::wstring& value);

}  // namespace vorlisk
