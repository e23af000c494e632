// Small text helpers shared by the engine, the catalogue and the command-line tool.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorlisk {

// UTF-16's surrogates: a high one (D800-DBFF) and a low one (DC00-DFFF) after it stand together for
// one code point beyond U+FFFF.
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// The code point of the pair `high`, `low`; nothing when they are no such pair.
std::optional<char32_t> JoinSurrogates(char32_t high, char32_t low);
struct SurrogatePair {
    char16_t high, low;
};
// The pair of a code point from U+10000 to U+10FFFF.
SurrogatePair SplitSurrogates(char32_t c);

// The code point of wide text at `at`, a surrogate pair joined where wchar_t is 16 bits; `at` moves
// past it. A lone surrogate is its own code.
char32_t TakeCodePoint(std::wstring_view text, std::size_t& at);

// One character of UTF-8: its code point and its length in bytes.
struct Utf8Char {
    char32_t code;
    std::size_t length;
};
// The character that begins at `at`; nothing when the bytes there are no whole character in its
// shortest form, or encode a surrogate or a code beyond U+10FFFF. Every UTF-8 reader decodes here.
std::optional<Utf8Char> DecodeUtf8At(std::string_view text, std::size_t at);

// Lone surrogates and codes beyond U+10FFFF become U+FFFD.
std::string ToUtf8(std::wstring_view text);
// Lenient: each byte that begins no valid character becomes one U+FFFD.
std::wstring FromUtf8(std::string_view text);
// Strict: where the first byte that begins no valid character is; nothing when all of `text` is valid.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view text);

// UTF-16LE bytes as text: a surrogate pair becomes one character where wchar_t is 32 bits, a lone
// surrogate stays as it is, an odd last byte is left out.
std::wstring FromUtf16Le(std::string_view bytes);
// Text appended as UTF-16LE bytes: a character beyond U+FFFF as a surrogate pair where wchar_t is 32 bits.
void AppendUtf16Le(std::string& bytes, std::wstring_view text);

// One code point appended as UTF-8, or as UTF-16 (a surrogate pair where wchar_t is 16 bits).
void AppendUtf8(std::string& out, char32_t c);
void AppendWide(std::wstring& out, char32_t c);

// A code unit's character code with ASCII capitals lowered. A byte counts as unsigned, so a byte
// of a multi-byte character never matches an ASCII letter.
template <class Unit>
constexpr char32_t AsciiLowerCode(Unit unit) {
    const auto code = static_cast<char32_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
    return code >= U'A' && code <= U'Z' ? code - U'A' + U'a' : code;
}
inline wchar_t AsciiLower(wchar_t c) { return static_cast<wchar_t>(AsciiLowerCode(c)); }

// The same length and, unit by unit, the same character code once ASCII capitals are lowered;
// the two sides may be bytes or code units of any width.
template <class A, class B>
bool EqualsIgnoringAsciiCase(std::basic_string_view<A> a, std::basic_string_view<B> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLowerCode(a[i]) != AsciiLowerCode(b[i])) return false;
    return true;
}
// For wide strings and literals, which the template does not take without a view.
bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b);

// Removes every character of code 32 or below from both ends.
std::wstring TrimControlAndBlank(std::wstring_view text);

}  // namespace vorlisk
