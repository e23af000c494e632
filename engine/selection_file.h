// The rules of Settings.ini shared by the window (which reads it through the private-profile
// functions) and `vorlisk-cli plan --settings` (which reads it here, on any platform).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tweak.h"

namespace vorlisk {

inline constexpr const wchar_t* kSettingsSection = L"Settings";
inline constexpr const wchar_t* kSettingsFileName = L"Settings.ini";

// A value read as a whole number: decimal, or hexadecimal after "$", "0x" or "0X", with an
// optional sign; empty, non-numeric and out-of-range (beyond 32 bits) text is no number.
std::optional<std::int32_t> ParseSettingNumber(std::wstring_view value);

// ReadSetting's rule: ticked when the value is a number other than zero.
bool SettingTicks(std::wstring_view value);

// Looks a key up as GetPrivateProfileStringW does on the part of the format that both agree on:
// section and key names match without regard to case; blanks around names and values are dropped;
// one pair of matching quotes around a value is removed; the first of duplicate keys wins; only the
// first section of that name is read; a line without "=" is no key. Returns nothing when the section or key is missing.
std::optional<std::wstring> FindProfileValue(std::wstring_view fileText, std::wstring_view section,
                                             std::wstring_view key);

// LoadSelection's rule for every tweak in `tweaks`: the stored state where its key exists,
// else its default.
std::vector<bool> LoadSelectionFromText(std::wstring_view fileText, const std::vector<const Tweak*>& tweaks);

}  // namespace vorlisk
