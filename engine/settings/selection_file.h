// The rules of Settings.ini shared by the window (which reads it through the private-profile
// functions, and a file with a UTF-8 mark here) and `vorlisk-cli --settings` (which reads it here,
// on any platform).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


namespace vorlisk {

inline constexpr const wchar_t* kSettingsSection = L"Settings";
inline constexpr const wchar_t* kSettingsFileName = L"Settings.ini";

// A value read as a whole number: decimal, or hexadecimal after "$", "0x" or "0X", with an
// optional sign; empty, non-numeric and out-of-range (beyond 32 bits) text is no number.
std::optional<std::int32_t> ParseSettingNumber(std::wstring_view value);

// The window's rule for a box's saved state: ticked when the value is a number other than zero.
bool SettingTicks(std::wstring_view value);

// Looks a key up as GetPrivateProfileStringW does on the part of the format that both agree on:
// section and key names match without regard to case; blanks around names and values are dropped;
// one pair of matching quotes around a value is removed; the first of duplicate keys wins; only the
// first section of that name is read; a line without "=" is no key. Returns nothing when the section or key is missing.
std::optional<std::wstring> FindProfileValue(std::wstring_view fileText, std::wstring_view section,
                                             std::wstring_view key);

// The key names of the first section `section` (lines with "="), as FindProfileValue sees them.
std::vector<std::wstring> ProfileKeyNames(std::wstring_view fileText, std::wstring_view section);

// How a Settings.ini's bytes are read: after a UTF-16LE byte-order mark as UTF-16LE, after a UTF-8
// mark as UTF-8 (the mark skipped), without a mark as the ANSI code page, of which only ASCII
// matters to keys and numbers.
enum class SettingsEncoding { Ansi, Utf8, Utf16Le };

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct DecodedSettings {
    SettingsEncoding encoding = SettingsEncoding::Ansi;
    std::wstring text;  // without the byte-order mark
    std::string error;  // why the bytes cannot be read in any of these encodings; empty when they can
};

// A UTF-16BE or UTF-32 mark, NUL bytes without a UTF-16LE mark, invalid UTF-8 after a UTF-8 mark or
// an odd number of UTF-16 bytes is an error.
DecodedSettings DecodeSettingsFile(std::string_view bytes);

// The file's bytes with each state written into the first section "Settings" as "1" or "0", as
// WritePrivateProfileStringW would (which, on Windows, does not see a section behind a UTF-8 mark):
// a key that exists gets its new value on its own line; a new key is added after the section's
// last line that is not blank (a new section at the end of the file when there is none). Every
// other byte, the mark included, is kept. For UTF-8 (or ASCII-compatible) bytes.
std::string SetSettingsInUtf8File(std::string_view bytes, const std::vector<std::pair<std::wstring, bool>>& states);
// The same for any section and any values (the window's "Options" section).
std::string SetProfileValuesInUtf8File(std::string_view bytes, std::wstring_view section,
                                       const std::vector<std::pair<std::wstring, std::wstring>>& values);

// The steps that put new bytes in place of a file without ever leaving it half-written.
class FileReplacement {
public:
    virtual ~FileReplacement() = default;
    virtual bool CreateBeside() = 0;                 // a new file in the target's folder
    virtual bool Write(std::string_view bytes) = 0;  // all of them, flushed to disk
    virtual bool TakePlace() = 0;                    // the new file replaces the target in one step
    virtual void RemoveNew() = 0;                    // removes what CreateBeside made, if anything
};

// Creates, writes and puts the new file in place; after any failure removes the new file and
// returns false, the target untouched.
bool ReplaceFileWhole(FileReplacement& steps, std::string_view bytes);

// A box as the file knows it: its key (the box's name) and whether it is ticked without one.
struct BoxDefault {
    std::wstring name;
    bool ticked = false;
};
// LoadSelection's rule for every box in `boxes`: the stored state where its key exists, else its
// default.
std::vector<bool> LoadSelectionFromText(std::wstring_view fileText, const std::vector<BoxDefault>& boxes);

}  // namespace vorlisk
