#include "engine/settings/selection_file.h"

#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/base/text.h"

namespace vorlisk {

std::optional<std::int32_t> ParseSettingNumber(std::wstring_view value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == L'-' || value[i] == L'+')) negative = value[i++] == L'-';
    unsigned base = 10;
    if (i < value.size() && value[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < value.size() && value[i] == L'0' && (value[i + 1] == L'x' || value[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    if (i == value.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < value.size(); ++i) {
        const wchar_t c = value[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
    }
    // Hexadecimal spans the 32 bits (so $FFFFFFFF is -1); decimal must fit the signed range.
    if (base == 10 && magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(negative ? (0 - magnitude) : magnitude);
    return static_cast<std::int32_t>(bits);
}

bool SettingTicks(std::wstring_view value) {
    const auto number = ParseSettingNumber(value);
    return number && *number != 0;
}

namespace {

// The file's lines are read alike as wide text and as UTF-8 bytes (which the window rewrites
// without decoding, so that nothing else in the file changes).
template <class Char>
using View = std::basic_string_view<Char>;

template <class Char>
bool IsBlank(Char c) { return c == ' ' || c == '\t'; }

template <class Char>
View<Char> TrimBlanks(View<Char> s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Nothing when the line opens no section; else whether the section it opens is `section`.
template <class Char>
std::optional<bool> OpensSection(View<Char> line, std::wstring_view section) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    // Section and key names are ASCII: a byte of a multi-byte character never matches one of them.
    return close != View<Char>::npos && EqualsIgnoringAsciiCase(TrimBlanks(line.substr(1, close - 1)), section);
}

// The key of a line: the text before its first "=", blanks dropped; a line without "=" is no key.
template <class Char>
std::optional<View<Char>> KeyOf(View<Char> line) {
    const std::size_t equals = line.find('=');
    if (equals == View<Char>::npos) return std::nullopt;
    return TrimBlanks(line.substr(0, equals));
}

template <class Char>
struct Line {
    View<Char> trimmed;
    std::size_t begin, end;  // in the file, without the line's LF
};

// The first section `section`, its header line first, up to the next header; empty when there is none.
template <class Char>
std::vector<Line<Char>> SectionLines(View<Char> file, std::wstring_view section) {
    std::vector<Line<Char>> lines;
    for (std::size_t pos = 0; pos < file.size();) {
        std::size_t end = file.find('\n', pos);
        if (end == View<Char>::npos) end = file.size();
        const View<Char> trimmed = TrimBlanks(file.substr(pos, end - pos));
        if (const auto opens = OpensSection(trimmed, section)) {
            if (!lines.empty()) break;  // only the first section of that name counts
            if (*opens) lines.push_back({trimmed, pos, end});
        } else if (!lines.empty()) {
            lines.push_back({trimmed, pos, end});
        }
        pos = end + 1;
    }
    return lines;
}

}  // namespace

std::optional<std::wstring> FindProfileValue(std::wstring_view fileText, std::wstring_view section,
                                             std::wstring_view key) {
    const auto lines = SectionLines(fileText, section);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto name = KeyOf(lines[i].trimmed);
        if (!name || !EqualsIgnoringAsciiCase(*name, key)) continue;
        std::wstring_view value = TrimBlanks(lines[i].trimmed.substr(lines[i].trimmed.find(L'=') + 1));
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::wstring(value);
    }
    return std::nullopt;
}

std::vector<std::wstring> ProfileKeyNames(std::wstring_view fileText, std::wstring_view section) {
    std::vector<std::wstring> names;
    const auto lines = SectionLines(fileText, section);
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (const auto name = KeyOf(lines[i].trimmed)) names.emplace_back(*name);
    return names;
}

DecodedSettings DecodeSettingsFile(std::string_view bytes) {
    using namespace std::string_view_literals;
    DecodedSettings decoded;
    const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    // FF FE 00 00 is taken as UTF-32LE, not as UTF-16LE text that begins with a NUL character.
    if (startsWith("\xFF\xFE\0\0"sv)) decoded.error = "UTF-32LE byte-order mark";
    else if (startsWith("\0\0\xFE\xFF"sv)) decoded.error = "UTF-32BE byte-order mark";
    else if (startsWith("\xFE\xFF"sv)) decoded.error = "UTF-16BE byte-order mark";
    if (!decoded.error.empty()) return decoded;
    if (startsWith("\xFF\xFE"sv)) {
        decoded.encoding = SettingsEncoding::Utf16Le;
        if (bytes.size() % 2 != 0) decoded.error = "odd number of bytes after a UTF-16LE byte-order mark";
        else decoded.text = FromUtf16Le(bytes.substr(2));
        return decoded;
    }
    const std::size_t markSize = startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
    const std::string_view body = bytes.substr(markSize);
    decoded.encoding = markSize ? SettingsEncoding::Utf8 : SettingsEncoding::Ansi;
    if (const std::size_t nul = body.find('\0'); nul != std::string_view::npos) {
        decoded.error = "NUL byte at offset " + std::to_string(markSize + nul) + " without a UTF-16LE byte-order mark";
        return decoded;
    }
    if (markSize) {
        if (const auto bad = FirstInvalidUtf8(body)) {
            decoded.error = "invalid UTF-8 at offset " + std::to_string(markSize + *bad) + " after a UTF-8 byte-order mark";
            return decoded;
        }
    }
    // Without a mark only ASCII counts (keys and numbers), which every ANSI code page shares.
    decoded.text = FromUtf8(body);
    return decoded;
}

std::string SetSettingsInUtf8File(std::string_view bytes, const std::vector<std::pair<std::wstring, bool>>& states) {
    std::vector<std::pair<std::wstring, std::wstring>> values;
    values.reserve(states.size());
    for (const auto& [key, ticked] : states) values.emplace_back(key, ticked ? L"1" : L"0");
    return SetProfileValuesInUtf8File(bytes, kSettingsSection, values);
}

std::string SetProfileValuesInUtf8File(std::string_view bytes, std::wstring_view section,
                                       const std::vector<std::pair<std::wstring, std::wstring>>& values) {
    const std::size_t markSize = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
    const std::string_view text = bytes.substr(markSize);
    // New lines end as the file's lines do.
    const std::string_view eol =
        text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos ? "\n" : "\r\n";
    const auto lines = SectionLines(text, section);

    // Each key's new line, in place of the line it is on (by index in `lines`) or added.
    std::vector<std::optional<std::string>> replaced(lines.size());
    std::vector<std::pair<std::string, std::string>> added;
    for (const auto& [key, newText] : values) {
        const std::string value = ToUtf8(newText);
        bool done = false;
        for (std::size_t i = 1; i < lines.size() && !done; ++i) {
            const auto name = KeyOf(lines[i].trimmed);
            if (name && EqualsIgnoringAsciiCase(*name, std::wstring_view(key))) {
                replaced[i] = std::string(*name) + "=" + value;
                done = true;
            }
        }
        for (auto& [name, newValue] : added)
            if (!done && EqualsIgnoringAsciiCase(std::string_view(name), std::wstring_view(key))) {
                newValue = value;
                done = true;
            }
        if (!done) added.emplace_back(ToUtf8(key), value);
    }
    std::string additions;
    for (const auto& [name, value] : added) (additions += name + "=" + value) += eol;

    std::string out(bytes.substr(0, markSize));
    if (lines.empty()) {
        if (added.empty()) return std::string(bytes);
        out += text;
        if (!text.empty() && text.back() != '\n') out += eol;
        out += "[" + ToUtf8(std::wstring(section)) + "]";
        out += eol;
        return out + additions;
    }
    std::size_t last = 0;  // the section's last line that is not blank
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].trimmed.empty()) last = i;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line<char>& line = lines[i];
        if (replaced[i]) {
            const std::size_t contentEnd = line.end > line.begin && text[line.end - 1] == '\r' ? line.end - 1 : line.end;
            out.append(text.substr(copied, line.begin - copied)) += *replaced[i];
            copied = contentEnd;
        }
        if (i == last && !additions.empty()) {
            out.append(text.substr(copied, line.end - copied));
            copied = line.end;
            if (line.end < text.size()) {
                out += '\n';
                ++copied;
            } else {
                out += eol;
            }
            out += additions;
        }
    }
    out.append(text.substr(copied));
    return out;
}

bool ReplaceFileWhole(FileReplacement& steps, std::string_view bytes) {
    if (steps.CreateBeside() && steps.Write(bytes) && steps.TakePlace()) return true;
    steps.RemoveNew();
    return false;
}

std::vector<bool> LoadSelectionFromText(std::wstring_view fileText, const std::vector<BoxDefault>& boxes) {
    std::vector<bool> ticked;
    ticked.reserve(boxes.size());
    for (const BoxDefault& box : boxes) {
        const auto value = FindProfileValue(fileText, kSettingsSection, box.name);
        ticked.push_back(value ? SettingTicks(*value) : box.ticked);
    }
    return ticked;
}

}  // namespace vorlisk
