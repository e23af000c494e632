// The file-name mask matcher: "*" any run, "?" one character, "[a-z]" / "[!a-z]" sets;
// ASCII letters match without regard to case. The whole name must match.
#pragma once

#include <string_view>

namespace vorlisk {

// A mask with an unclosed "[" matches nothing.
bool MatchesMask(std::wstring_view name, std::wstring_view mask);

}  // namespace vorlisk
