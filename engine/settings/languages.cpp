/*
 * Turns the built-in language files into TextTables and keeps the current interface language.
 * TextFileParser::Parse splits UTF-8 text into lines, checks each key and text, and fills the
 * table's private map. BuiltInTexts parses every built-in file once into a function-local static.
 * SetInterfaceLanguage stores an index into BuiltInTextFiles in an atomic, which InterfaceLanguage
 * reads.
 */
#include "engine/settings/languages.h"

#include <atomic>
#include <stdexcept>

#include "engine/base/text.h"

namespace vorlisk {

namespace {

// ASCII only, so a key such as "CheckBox12.explain" passes.
bool IsKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// The text with its escapes resolved, or nullopt at an unknown or unfinished one.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end is an unfinished escape.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case '\\': out += '\\'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace

// Fills a table; a friend so that the table stays read-only for everyone else.
struct TextFileParser {
    static ParsedTextFile Parse(std::string_view utf8) {
        ParsedTextFile result;
        constexpr std::string_view kBom = "\xEF\xBB\xBF";
        // The byte-order mark is skipped only at the very start.
        if (utf8.substr(0, kBom.size()) == kBom) utf8.remove_prefix(kBom.size());
        // Counts every line, skipped ones included, so problem numbers match the file's lines from
        // 1.
        int number = 0;
        while (!utf8.empty()) {
            ++number;
            const std::size_t end = utf8.find('\n');
            std::string_view line = utf8.substr(0, end);
            // On the last line without "\n", `end` is npos, so the whole rest is taken and
            // consumed.
            utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line.front() == '#') continue;

            auto problem = [&](std::string what) { result.problems.push_back({number, std::move(what)}); };
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                problem("no TAB between key and text");
                continue;
            }
            const std::string_view key = line.substr(0, tab);
            if (key.empty()) {
                problem("empty key");
                continue;
            }
            bool wellFormed = true;
            for (char c : key) wellFormed = wellFormed && IsKeyCharacter(c);
            if (!wellFormed) {
                problem("key \"" + std::string(key) + "\" holds a character other than letters, digits, '.', '_'");
                continue;
            }
            // The text is everything after the first TAB; any further raw TABs belong to the text.
            const std::optional<std::string> text = Unescape(line.substr(tab + 1));
            if (!text) {
                problem(std::string(key) + ": a backslash that is not \\t, \\n or \\\\");
                continue;
            }
            if (text->empty()) {
                problem(std::string(key) + ": empty text");
                continue;
            }
            if (FirstInvalidUtf8(*text)) {
                problem(std::string(key) + ": not UTF-8");
                continue;
            }
            // emplace keeps the first text of a key; a duplicate only adds a problem.
            if (!result.texts.texts_.emplace(std::string(key), FromUtf8(*text)).second)
                problem(std::string(key) + ": key seen before");
        }
        return result;
    }
};

const std::wstring* TextTable::Find(std::string_view key) const {
    const auto found = texts_.find(key);
    // The pointer stays valid as long as the table does, and built-in tables are static.
    return found == texts_.end() ? nullptr : &found->second;
}

std::wstring TextTable::Get(std::string_view key) const {
    if (const std::wstring* text = Find(key)) return *text;
    // The key shows in the text, so a missing text is visible rather than blank.
    return L"[missing: " + FromUtf8(key) + L"]";
}

std::vector<std::string> TextTable::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(texts_.size());
    for (const auto& entry : texts_) keys.push_back(entry.first);
    return keys;
}

ParsedTextFile ParseTextFile(std::string_view utf8) { return TextFileParser::Parse(utf8); }

std::optional<std::string_view> FindBuiltInLanguage(std::wstring_view code) {
    for (const BuiltInTextFile& file : BuiltInTextFiles())
        if (EqualsIgnoringAsciiCase(code, FromUtf8(file.language))) return file.language;
    return std::nullopt;
}

const TextTable& BuiltInTexts(std::string_view language) {
    // Every language at once: a few hundred lines each, and no lock needed afterwards.
    static const std::map<std::string, TextTable, std::less<>> tables = [] {
        std::map<std::string, TextTable, std::less<>> all;
        for (const BuiltInTextFile& file : BuiltInTextFiles())
            all.emplace(std::string(file.language), ParseTextFile(file.bytes).texts);
        return all;
    }();
    const auto found = tables.find(language);
    // The lookup is exact and case-sensitive; a code first passed through FindBuiltInLanguage has
    // the stored spelling.
    if (found == tables.end()) throw std::invalid_argument("no built-in texts for \"" + std::string(language) + "\"");
    return found->second;
}

std::string ExplanationKey(std::wstring_view control) { return ToUtf8(control) + ".explain"; }

std::string_view InterfaceLanguageFromSetting(const std::optional<std::wstring>& value) {
    if (!value) return kDefaultLanguage;
    // A stored value that names no built-in language also gets the default.
    return FindBuiltInLanguage(*value).value_or(kDefaultLanguage);
}

namespace {
// An index into BuiltInTextFiles(): safe to read from any thread.
std::atomic<std::size_t> interfaceLanguage{0};
}  // namespace

// Starts at index 0, the first built-in file.
std::string_view InterfaceLanguage() { return BuiltInTextFiles()[interfaceLanguage.load()].language; }

void SetInterfaceLanguage(std::string_view code) {
    const auto& files = BuiltInTextFiles();
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].language == code) {
            // Stores an index rather than a string_view, so a reader on another thread loads a
            // whole value.
            interfaceLanguage.store(i);
            return;
        }
    throw std::invalid_argument("no built-in language " + std::string(code));
}

}  // namespace vorlisk
