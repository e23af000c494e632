/*
 * Converts text code point by code point between UTF-8, wide strings and UTF-16LE bytes.
 * DecodeUtf8At is the one strict UTF-8 decoder: FromUtf8 replaces what it rejects, and
 * FirstInvalidUtf8 reports where that is. TakeCodePoint and the surrogate helpers hide whether
 * wchar_t holds UTF-16 units or whole code points.
 */
#include "engine/base/text.h"

#include <cstdint>

namespace vorlisk {

// The lead byte takes the top bits and each continuation byte six more. For example, U+00E9 gives
// 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29). Nothing above 0x10FFFF is checked here; ToUtf8 replaces
// such values first.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            const SurrogatePair pair = SplitSurrogates(c);
            out += static_cast<wchar_t>(pair.high);
            out += static_cast<wchar_t>(pair.low);
            return;
        }
    }
    out += static_cast<wchar_t>(c);
}

std::optional<char32_t> JoinSurrogates(char32_t high, char32_t low) {
    if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) return std::nullopt;
    // For example, D83D and DE00 give 0x3D << 10 = 0xF400, plus 0x200, plus 0x10000, which is
    // U+1F600.
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

SurrogatePair SplitSurrogates(char32_t c) {
    return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

char32_t TakeCodePoint(std::wstring_view text, std::size_t& at) {
    const auto c = static_cast<char32_t>(text[at++]);
    if constexpr (sizeof(wchar_t) == 2) {
        // A high surrogate at the end, or one followed by anything but a low surrogate, is
        // returned alone, and only one unit is consumed.
        if (at < text.size())
            if (const std::optional<char32_t> joined = JoinSurrogates(c, static_cast<char32_t>(text[at]))) {
                ++at;
                return *joined;
            }
    }
    return c;
}

std::optional<Utf8Char> DecodeUtf8At(std::string_view text, std::size_t at) {
    const auto b = static_cast<std::uint8_t>(text[at]);
    // The lead byte's top bits give the number of continuation bytes. A continuation byte or a
    // byte from 0xF8 up as lead gives -1.
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // This rejects a character cut off by the end of the text; the caller must pass `at` below
    // text.size().
    if (extra < 0 || at + extra >= text.size()) return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t c = extra == 0 ? b : b & (0x7F >> (extra + 1));
    for (int k = 1; k <= extra; ++k) {
        const auto cont = static_cast<std::uint8_t>(text[at + k]);
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (cont & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Refusing values below each length's minimum rejects overlong forms such as C0 80, so every
    // code point has one encoding.
    if (c < kMinimum[extra] || c > 0x10FFFF || IsSurrogate(c)) return std::nullopt;
    return Utf8Char{c, static_cast<std::size_t>(extra) + 1};
}

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = TakeCodePoint(text, i);
        AppendUtf8(out, IsSurrogate(c) || c > 0x10FFFF ? 0xFFFD : c);
    }
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Utf8Char> c = DecodeUtf8At(text, i);
        AppendWide(out, c ? c->code : 0xFFFD);
        // After a failure only one byte is skipped and the next is retried as a lead, so a cut-off
        // E2 82 at the end yields two U+FFFD.
        i += c ? c->length : 1;
    }
    return out;
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Utf8Char> c = DecodeUtf8At(text, i);
        if (!c) return i;
        i += c->length;
    }
    return std::nullopt;
}

std::wstring FromUtf16Le(std::string_view bytes) {
    const auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    };
    std::wstring out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if constexpr (sizeof(wchar_t) == 4) {
            // Pairs are joined only where wchar_t is 32 bits; with 16 bits the two units are
            // stored as they are, already UTF-16.
            if (i + 3 < bytes.size())
                if (const std::optional<char32_t> joined = JoinSurrogates(c, unit(i + 2))) {
                    c = *joined;
                    i += 2;
                }
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

void AppendUtf16Le(std::string& bytes, std::wstring_view text) {
    const auto unit = [&bytes](char16_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    };
    for (const wchar_t c : text) {
        const auto code = static_cast<char32_t>(c);
        if (code <= 0xFFFF) {
            unit(static_cast<char16_t>(code));  // a 16-bit wchar_t is already UTF-16
        } else {
            const SurrogatePair pair = SplitSurrogates(code);
            unit(pair.high);
            unit(pair.low);
        }
    }
}

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    return EqualsIgnoringAsciiCase<wchar_t, wchar_t>(a, b);
}

std::wstring TrimControlAndBlank(std::wstring_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<std::uint32_t>(text[first]) <= 32) ++first;
    while (last > first && static_cast<std::uint32_t>(text[last - 1]) <= 32) --last;
    return std::wstring(text.substr(first, last - first));
}

}  // namespace vorlisk
