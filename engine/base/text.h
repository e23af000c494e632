// Small text helpers shared by the engine, the catalogue and the command-line tool.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorlisk {

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);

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
