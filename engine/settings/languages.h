// The interface's texts in each language: one file per language (resources/lang/CODE.txt), built
// into the program as UTF-8 bytes and converted once, when first asked for. Portable.
//
// A file has one text per line, "KEY<TAB>TEXT"; in TEXT, \t, \n and \\ stand for a TAB, a line
// break and a backslash. Lines that start with "#" and empty lines are skipped.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlisk {

// The language of an interface that nobody chose.
inline constexpr std::string_view kDefaultLanguage = "zh";

// The texts of one language, by key.
class TextTable {
public:
    // The text of `key`, or null when the table has none.
    const std::wstring* Find(std::string_view key) const;
    // The text of `key`; a missing one shows as "[missing: KEY]", never as an empty text.
    std::wstring Get(std::string_view key) const;
    std::vector<std::string> Keys() const;  // in ascending order
    std::size_t Size() const { return texts_.size(); }

private:
    friend struct TextFileParser;
    std::map<std::string, std::wstring, std::less<>> texts_;
};

// A line that could not be read; the line is left out, the others still count.
struct TextFileProblem {
    int line = 0;  // from 1
    std::string what;
};

struct ParsedTextFile {
    TextTable texts;
    std::vector<TextFileProblem> problems;
};

// Reads a language file. A leading UTF-8 byte-order mark and a CR before each line end are skipped.
// Problems: a line without TAB, an empty or ill-formed key, a key seen before (the first stays),
// an empty text, an unknown escape, bytes that are not UTF-8.
ParsedTextFile ParseTextFile(std::string_view utf8);

// A language file built into the program.
struct BuiltInTextFile {
    std::string_view language;  // "zh", "en"
    std::string_view bytes;     // the file's UTF-8 bytes, exactly
};

// The built-in files in the order the build lists them, the default language first.
const std::vector<BuiltInTextFile>& BuiltInTextFiles();

// The code of the built-in language that `code` names, ASCII letter case ignored; nullopt for
// anything else, an empty text included.
std::optional<std::string_view> FindBuiltInLanguage(std::wstring_view code);

// The texts of a built-in language, parsed on first use (safe from any thread). A code that
// FindBuiltInLanguage does not know throws std::invalid_argument.
const TextTable& BuiltInTexts(std::string_view language);

// The language the program's interface speaks now: the default until the window sets it. Message
// boxes that list captions (the end of a run) follow it.
std::string_view InterfaceLanguage();
// `code` must name a built-in language (FindBuiltInLanguage); any other throws std::invalid_argument.
void SetInterfaceLanguage(std::string_view code);

// Where Settings.ini keeps the interface language the user chose ("zh" or "en").
inline constexpr const wchar_t* kOptionsSection = L"Options";
inline constexpr const wchar_t* kLanguageKey = L"Language";

// The language that the stored value names, letter case ignored; none or any other value: the default.
std::string_view InterfaceLanguageFromSetting(const std::optional<std::wstring>& value);

// The key of a tweak's explanation: "CheckBox12" -> "CheckBox12.explain".
std::string ExplanationKey(std::wstring_view control);

}  // namespace vorlisk
