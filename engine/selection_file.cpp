/*
 * Reads Settings.ini text without the platform's profile functions. ParseSettingNumber turns a
 * value into a 32-bit number and SettingTicks turns that number into a tick. FindProfileValue
 * finds a key in a section, and LoadSelectionFromText combines these for each tweak, falling back
 * to its DefaultChecked.
 */
#include "engine/selection_file.h"

#include <limits>

#include "engine/text.h"

namespace vorlisk {

std::optional<std::int32_t> ParseSettingNumber(std::wstring_view value) {
    std::size_t i = 0;
    bool negative = false;
    // "-5" is negative and "+5" positive; the sign comes before any hex prefix, as in "-$10",
    // which is -16.
    if (i < value.size() && (value[i] == L'-' || value[i] == L'+')) negative = value[i++] == L'-';
    unsigned base = 10;
    if (i < value.size() && value[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < value.size() && value[i] == L'0' && (value[i + 1] == L'x' || value[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after the sign or prefix, as in "", "-" or "0x", is no number.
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
        // Checked on every digit, so the 64-bit accumulator cannot overflow on a long digit
        // string.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
    }
    // Hexadecimal spans the 32 bits (so $FFFFFFFF is -1); decimal must fit the signed range.
    if (base == 10 && magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return std::nullopt;
    // The unsigned negation wraps and is cut to 32 bits. "-1" gives 0xFFFFFFFF, that is -1.
    // "-2147483648" gives 0x80000000. "-$FFFFFFFF" gives 1.
    const auto bits = static_cast<std::uint32_t>(negative ? (0 - magnitude) : magnitude);
    return static_cast<std::int32_t>(bits);
}

bool SettingTicks(std::wstring_view value) {
    const auto number = ParseSettingNumber(value);
    // "0", "$0", "" and non-numbers do not tick; "-1" does.
    return number && *number != 0;
}

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view TrimBlanks(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == L'\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::wstring> FindProfileValue(std::wstring_view fileText, std::wstring_view section,
                                             std::wstring_view key) {
    bool inSection = false;
    std::size_t pos = 0;
    // `<=` also reads a last line with no newline; text ending in a newline yields one extra empty
    // line, which matches nothing.
    while (pos <= fileText.size()) {
        std::size_t end = fileText.find(L'\n', pos);
        if (end == std::wstring_view::npos) end = fileText.size();
        const std::wstring_view line = TrimBlanks(fileText.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line.front() == L'[') {
            // Only the first section of that name counts: its end ends the search.
            if (inSection) return std::nullopt;
            const std::size_t close = line.find(L']');
            // A header without "]" matches no section.
            inSection = close != std::wstring_view::npos &&
                        EqualsIgnoringAsciiCase(TrimBlanks(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos) continue;
        // The first matching key returns, so the first of duplicates wins.
        if (!EqualsIgnoringAsciiCase(TrimBlanks(line.substr(0, equals)), key)) continue;
        std::wstring_view value = TrimBlanks(line.substr(equals + 1));
        // Quotes go only when both ends carry the same one: `"a"` gives a, while `"a'` and a lone
        // `"` stay as they are.
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::wstring(value);
    }
    return std::nullopt;
}

std::vector<bool> LoadSelectionFromText(std::wstring_view fileText, const std::vector<const Tweak*>& tweaks) {
    std::vector<bool> ticked;
    ticked.reserve(tweaks.size());
    for (const Tweak* tweak : tweaks) {
        const auto value = FindProfileValue(fileText, kSettingsSection, tweak->Control);
        // A key that exists but is no number unticks; only a missing key falls back to the
        // default. The result lines up with `tweaks` by index.
        ticked.push_back(value ? SettingTicks(*value) : tweak->DefaultChecked);
    }
    return ticked;
}

}  // namespace vorlisk
