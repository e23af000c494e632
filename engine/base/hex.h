// Bytes as lowercase hex digits, and back: how the journal, the folder's sealed files and the
// answers of target reads spell binary data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlisk {

std::string ToHex(std::string_view bytes);
// Two lowercase digits per byte; nothing for an odd count or any other character (upper case is
// not what a writer here writes, so it marks a changed line).
std::optional<std::string> FromHex(std::string_view hex);
// The value of one lowercase hex digit, or -1.
int HexDigit(char c);
// `value` as exactly `digits` lowercase digits, most significant first (the higher ones dropped).
std::string HexNumber(std::uint32_t value, int digits);

}  // namespace vorlisk
