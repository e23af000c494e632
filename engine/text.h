// Small text helpers shared by the engine, the catalogue and the command-line tool.
#pragma once

#include <string>
#include <string_view>

namespace vorlisk {

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);

// One code point appended as UTF-8, or as UTF-16 (a surrogate pair where wchar_t is 16 bits).
void AppendUtf8(std::string& out, char32_t c);
void AppendWide(std::wstring& out, char32_t c);

wchar_t AsciiLower(wchar_t c);
bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b);

// Removes every character of code 32 or below from both ends.
std::wstring TrimControlAndBlank(std::wstring_view text);

}  // namespace vorlisk
