/*
 * Spells bytes as lowercase hex, two digits per byte with the high nibble first, and parses them
 * back. It also writes a number as a fixed count of digits.
 */
#include "engine/base/hex.h"

namespace vorlisk {

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace

std::string ToHex(std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 15];
    }
    return hex;
}

// Upper-case digits give -1, so FromHex rejects them.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For example, "3f" becomes 3 << 4 | 15 = 63.
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

std::string HexNumber(std::uint32_t value, int digits) {
    std::string hex;
    // For 2 digits the shift starts at 4: HexNumber(0x1a2, 2) gives "a2". With 0 digits the result
    // is empty.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) hex += kHexDigits[(value >> shift) & 15];
    return hex;
}

}  // namespace vorlisk
